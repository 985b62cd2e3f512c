#pragma once

// What Util/TaskbarProgress.cpp asks of the system; Platforms/win/TaskbarProgress.cpp and
// Platforms/linux/TaskbarProgress.cpp answer.

#include "Util/TaskbarProgress.h"

#include <memory>

QT_BEGIN_NAMESPACE
class QWidget;
QT_END_NAMESPACE

namespace Zelvan::Util::Backend {

// What an entry shows, as the portable half decided it.
struct TaskbarView
{
    TaskbarProgress::State state = TaskbarProgress::State::Hidden;
    int value = 0; // 0 to 100
    int count = 0; // none when 0
};

// The system's entry of one window; each backend defines what it holds.
class TaskbarEntry;

struct TaskbarEntryDeleter
{
    void operator()(TaskbarEntry* entry) const;
};

using TaskbarEntryHandle = std::unique_ptr<TaskbarEntry, TaskbarEntryDeleter>;

// The entry of `window`'s top-level window; null where nothing can show one.
TaskbarEntryHandle OpenTaskbarEntry(QWidget* window);

// Makes the entry show `view`, and show it again whenever the system asks for it.
void ShowOnTaskbar(TaskbarEntry& entry, const TaskbarView& view);

} // namespace Zelvan::Util::Backend
