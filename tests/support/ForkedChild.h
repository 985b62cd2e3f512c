#pragma once

#include <QByteArray>

#include <functional>
#include <optional>

namespace ZQtUtilTest {

// Runs `work` in a forked copy of the test process, so that what happens there stays
// there: a crash (an abort, a stack overflow), a limit set for the child (descriptors),
// or the memory it uses, measured without the test's own. What `work` returned, or
// nothing if the child did not end normally. `work` must not use the application's event
// loop, buses or threads: only the calling thread goes on in the child.
std::optional<QByteArray> RunInForkedChild(const std::function<QByteArray()>& work);

} // namespace ZQtUtilTest
