#pragma once

#include <QString>

namespace ZQtUtilTest {

// A text unique to the running test ("Suite.Name"), for process-wide keys such as
// connection IDs, so that tests never see each other's state.
QString currentTestId();

} // namespace ZQtUtilTest
