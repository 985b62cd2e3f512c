#include "support/TestSupport.h"

#include <gtest/gtest.h>

namespace ZQtUtilTest {

QString currentTestId()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return QString::fromUtf8(info->test_suite_name()) + '.' + QString::fromUtf8(info->name());
}

} // namespace ZQtUtilTest
