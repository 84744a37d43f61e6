// What the scheduler did to the calling thread: the frame pacer disregards a present during which another
// program kept the loop's thread from its core for long.
#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include <pthread.h>
#include <sched.h>

#include "platform/Scheduling.h"

using namespace R37::Platform;

namespace
{
// Pins the calling thread to one core; false where the system refuses.
bool PinToCore(int core)
{
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(core, &set);
    return pthread_setaffinity_np(pthread_self(), sizeof(set), &set) == 0;
}
}

// Two threads spinning on one core take turns: each waits for the other's turns, and its run delay grows by
// that wait. Bounded by turns, not by the clock: a loaded machine only makes the wait come sooner.
TEST(SchedulingTest, AThreadKeptFromItsCoreCountsTheWait)
{
    const int64_t before = ThreadRunDelay();
    if (before < 0)
        GTEST_SKIP() << "this system keeps no scheduler statistics";
    cpu_set_t allowed;
    ASSERT_EQ(pthread_getaffinity_np(pthread_self(), sizeof(allowed), &allowed), 0);
    std::atomic<bool> done{false};
    std::atomic<bool> pinned{true};
    std::thread rival([&] {
        pinned = pinned && PinToCore(0);
        while (!done)
        {
        }
    });
    pinned = pinned && PinToCore(0);
    int64_t delayed = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (pinned && delayed < 2000000 && std::chrono::steady_clock::now() < giveUp)
    {
        const int64_t now = ThreadRunDelay();
        ASSERT_GE(now, before) << "only grows";
        delayed = now - before;
    }
    done = true;
    rival.join();
    pthread_setaffinity_np(pthread_self(), sizeof(allowed), &allowed); // the tests after it run anywhere
    if (!pinned)
        GTEST_SKIP() << "threads cannot be pinned to a core here";
    EXPECT_GE(delayed, 2000000) << "waited while the rival spun";
    EXPECT_GE(ThreadPreemptions(), 1) << "and was switched off its core for it";
}
