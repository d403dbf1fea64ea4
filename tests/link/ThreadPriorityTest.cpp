/*
 * Checks that lowering the priority raises the nice value of only the calling thread by 5, capped
 * at 19, and leaves the main thread's value unchanged.
 */
#include "link/ThreadPriority.h"
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

namespace {
int NiceOfThisThread()
{
    // On Linux each thread has its own nice value, so passing the kernel thread id from gettid
    // reads this thread's value and not the whole process's.
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}
} // namespace

TEST(ThreadPriority, LowersOnlyTheCallingThread)
{
    const int mainBefore = NiceOfThisThread();
    int before = 0, after = 0;
    std::thread([&] {
        before = NiceOfThisThread();
        LowerCurrentThreadPriority(5);
        after = NiceOfThisThread();
    }).join();
    EXPECT_EQ(after, std::min(before + 5, 19));
    EXPECT_EQ(NiceOfThisThread(), mainBefore);
}
