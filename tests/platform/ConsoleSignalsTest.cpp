/*
 * Checks, for each of SIGHUP, SIGINT and SIGTERM, that installing the stop handlers turns the
 * signal into a request that TakeStopRequest reports once and then clears, and that removing them
 * restores the earlier action.
 */
#include <csignal>

#include <gtest/gtest.h>

#include "platform/ConsoleSignals.h"

using namespace R37::Platform;

TEST(ConsoleSignals, EachStopSignalRaisesTheFlagOnceAndRemovingRestoresTheActions)
{
    for (int signal : {SIGHUP, SIGINT, SIGTERM})
    {
        struct sigaction before = {};
        // Records the action in place before installation, to compare with after removal.
        sigaction(signal, nullptr, &before);

        InstallStopSignalHandlers();
        EXPECT_FALSE(TakeStopRequest()) << signal;
        std::raise(signal); // would end the process without the handler
        EXPECT_TRUE(TakeStopRequest()) << signal;
        EXPECT_FALSE(TakeStopRequest()) << "taken once: " << signal;

        RemoveStopSignalHandlers();
        struct sigaction after = {};
        sigaction(signal, nullptr, &after);
        EXPECT_EQ(after.sa_handler, before.sa_handler) << signal;
    }
}
