// An application built against 1.1.0 keeps working with this library: its own copies of the
// inline members (which call into the library, and read the layout of its structs) come from
// the header as 1.1.0 installed it, kept in tests/abi. Nothing here may include the header of
// today, which would give this program the new copies instead.
#include "abi/1.1.0/Util/AsyncService.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using Zelvan::Util::AsyncService;

namespace {

struct Outcome
{
    std::vector<int> progress;
    bool finished = false;
};

// Posts a job reporting 1 to `values` through the runner that `configure` sets up, and runs
// the event loop until it ended.
Outcome RunJob(int values, void (*configure)(AsyncService::TaskRunner& runner))
{
    AsyncService service;
    Outcome outcome;
    AsyncService::TaskRunner runner = service.post([values](AsyncService::Reporter* reporter) {
        for (int value = 1; value <= values; ++value)
            reporter->reportProgress(value);
    });
    runner.onProgress([&](int value) { outcome.progress.push_back(value); });
    runner.onFinished([&] { outcome.finished = true; });
    configure(runner);
    {
        const AsyncService::TaskRunner started = std::move(runner);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return service.empty(); }, 10000));
    return outcome;
}

TEST(AsyncServiceBuiltAgainst110, ProgressArrivesWhole)
{
    const Outcome outcome = RunJob(1000, [](AsyncService::TaskRunner&) {});
    EXPECT_TRUE(outcome.finished);
    ASSERT_EQ(outcome.progress.size(), 1000u);
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(outcome.progress[std::size_t(i)], i + 1);
}

TEST(AsyncServiceBuiltAgainst110, CoalescedProgressEndsWithTheLastValue)
{
    const Outcome outcome =
        RunJob(100000, [](AsyncService::TaskRunner& runner) { runner.coalesceProgress(std::chrono::seconds(10)); });
    EXPECT_TRUE(outcome.finished);
    ASSERT_FALSE(outcome.progress.empty());
    EXPECT_LT(outcome.progress.size(), 100000u);
    EXPECT_EQ(outcome.progress.back(), 100000);
}

TEST(AsyncServiceBuiltAgainst110, AJobKeptAwakeRunsAndEnds)
{
    const Outcome outcome = RunJob(3, [](AsyncService::TaskRunner& runner) { runner.keepAwake("encoding"); });
    EXPECT_TRUE(outcome.finished);
    EXPECT_EQ(outcome.progress, (std::vector<int>{1, 2, 3}));
}

} // namespace
