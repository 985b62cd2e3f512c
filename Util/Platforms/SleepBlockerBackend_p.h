#pragma once

// What Util/SleepBlocker.cpp asks of the system; Platforms/win/SleepBlocker.cpp and
// Platforms/linux/SleepBlocker.cpp answer.

#include <QString>

#include <memory>

namespace Zelvan::Util::Backend {

// A block of idle sleep that the system grants for as long as the object lives; each
// backend defines what it holds.
class SleepBlock;

struct SleepBlockDeleter
{
    void operator()(SleepBlock* block) const;
};

using SleepBlockHandle = std::unique_ptr<SleepBlock, SleepBlockDeleter>;

// Asks the system for a block; null when it is refused or nothing can grant it.
SleepBlockHandle BlockSleep(const QString& reason);

} // namespace Zelvan::Util::Backend
