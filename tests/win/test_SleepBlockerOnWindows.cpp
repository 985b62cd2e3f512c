/*
 * Checks SleepBlocker from outside, by whether a block is granted and how many threads the process
 * has before, during and after it. powerRequestError finds out whether the system makes power
 * requests; the two tests need opposite answers, so one of them skips. The fixture takes and drops
 * one block before each test, so that threads started once are already in the first count.
 */
#include <Util/SleepBlocker.h>

#include <windows.h>

#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <memory>
#include <thread>

using Zelvan::Util::SleepBlocker;

namespace {

// Whether this system makes power requests at all; the error if it does not.
DWORD powerRequestError()
{
    wchar_t reason[] = L"probe";
    REASON_CONTEXT context = {};
    context.Version = POWER_REQUEST_CONTEXT_VERSION;
    context.Flags = POWER_REQUEST_CONTEXT_SIMPLE_STRING;
    context.Reason.SimpleReasonString = reason;
    // Only creates the request and never sets it, so the probe itself does not keep the system
    // awake.
    const HANDLE request = PowerCreateRequest(&context);
    if (request == INVALID_HANDLE_VALUE)
        return GetLastError();
    CloseHandle(request);
    return ERROR_SUCCESS;
}

// The threads of this process, as the system lists them.
int threadCount()
{
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return -1;
    int count = 0;
    THREADENTRY32 entry = {};
    // Thread32First fails unless the structure's size is filled in.
    entry.dwSize = sizeof(entry);
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
        // The snapshot lists the threads of all processes, so the others are left out here.
        if (entry.th32OwnerProcessID == GetCurrentProcessId())
            ++count;
    }
    CloseHandle(snapshot);
    return count;
}

class SleepBlockerOnWindows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Whatever the system starts at a first block, once, is not counted.
        const SleepBlocker warmUp(QStringLiteral("warming up"));
        ASSERT_TRUE(warmUp.IsGranted());
    }
};

} // namespace

TEST_F(SleepBlockerOnWindows, APowerRequestHoldsTheBlockWithoutAThreadOfItsOwn)
{
    if (const DWORD error = powerRequestError())
        GTEST_SKIP() << "PowerCreateRequest fails here with error " << error
                     << " (Wine 8 makes no power requests); the fallback is tested instead";
    const int before = threadCount();
    const SleepBlocker awake(QStringLiteral("Exporting the video"));
    EXPECT_TRUE(awake.IsGranted());
    EXPECT_EQ(threadCount(), before);
}

TEST_F(SleepBlockerOnWindows, WithoutPowerRequestsOneThreadHoldsTheStateUntilTheLastBlockerGoes)
{
    if (powerRequestError() == ERROR_SUCCESS)
        GTEST_SKIP() << "this system makes power requests: the execution state is not used";
    const int before = threadCount();
    // Rules out the -1 of a failed snapshot, which would make the comparisons below meaningless.
    ASSERT_GT(before, 0);
    auto outer = std::make_unique<SleepBlocker>(QStringLiteral("Exporting the video"));
    EXPECT_TRUE(outer->IsGranted());
    EXPECT_EQ(threadCount(), before + 1) << "a thread keeps the execution state";
    {
        const SleepBlocker inner(QStringLiteral("Copying the files"));
        EXPECT_TRUE(inner.IsGranted());
        EXPECT_EQ(threadCount(), before + 1) << "nested blockers share the block";
    }
    EXPECT_EQ(threadCount(), before + 1) << "the first blocker still holds it";

    // The last blocker may go on another thread; the keeping thread ends with it.
    std::thread([&] { outer.reset(); }).join();
    // join() has returned, so the helper thread is over and not counted.
    EXPECT_EQ(threadCount(), before);

    const SleepBlocker again(QStringLiteral("Exporting again"));
    EXPECT_TRUE(again.IsGranted()) << "a block given back can be taken again";
    EXPECT_EQ(threadCount(), before + 1);
}
