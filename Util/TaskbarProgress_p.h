#pragma once

// What AsyncService::TaskRunner::showProgressOn asks of the taskbar entries.

#include <Util/AsyncService.h>

class QWidget;

namespace Zelvan::Util::Internal {

// Makes the callbacks of `task`, which is about to start, show its progress on the taskbar
// entry of `window`, and what they did before as well.
void ShowProgressOnTaskbar(AsyncService::Task* task, QWidget* window);

} // namespace Zelvan::Util::Internal
