// Power where the system bus cannot be reached (its address names a socket nobody
// serves): nothing is allowed and nothing starts.
#include <Util/SystemUtils.h>

#include <gtest/gtest.h>

using namespace Zelvan::Util;

TEST(SystemUtilsWithoutBuses, PowerActionsAreRefused)
{
    ASSERT_TRUE(qgetenv("DBUS_SYSTEM_BUS_ADDRESS").endsWith("/no-system-bus"));
    EXPECT_FALSE(CanTurnOffSystem());
    EXPECT_FALSE(CanHibernateSystem());
    EXPECT_FALSE(TurnOffSystem());
    EXPECT_FALSE(HibernateSystem());
}
