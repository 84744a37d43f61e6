#include <csignal>

#include <gtest/gtest.h>

#include "platform/ConsoleSignals.h"

using namespace R37::Platform;

TEST(ConsoleSignals, HangupRaisesTheFlagOnceAndRemovingRestoresTheAction)
{
    struct sigaction before = {};
    sigaction(SIGHUP, nullptr, &before);

    InstallHangupHandler();
    EXPECT_FALSE(TakeHangupRequest());
    std::raise(SIGHUP); // would end the process without the handler
    EXPECT_TRUE(TakeHangupRequest());
    EXPECT_FALSE(TakeHangupRequest()) << "taken once";

    RemoveHangupHandler();
    struct sigaction after = {};
    sigaction(SIGHUP, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler);
}
