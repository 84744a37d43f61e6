// What a long load asks before it goes on: whether a stop was requested (a stop signal raised, a quit or
// a window's close queued) without taking the request, so the frame still stops the game as it always
// did.
#include <csignal>

#include <gtest/gtest.h>

#include "platform/ConsoleSignals.h"
#include "platform/StopRequest.h"
#include "platform/Window.h"
#include "tests/support/WindowTesting.h"

using namespace R37::Platform;
using namespace R37::Testing;

TEST(StopRequest, APendingStopIsSeenAndLeftForTheFrame)
{
    InstallStopSignalHandlers();
    EXPECT_FALSE(StopPending());
    std::raise(SIGTERM);
    EXPECT_TRUE(StopPending());
    EXPECT_TRUE(TakeStopRequest()) << "still there for the frame";
    EXPECT_FALSE(StopPending());
    RemoveStopSignalHandlers();

    const struct
    {
        const char* label;
        Uint8 windowEvent; // 0: SDL's quit; else a window event
        bool stops;
        uint32_t message;  // what the frame's pump then takes
    } cases[] = {
        {"quit", 0, true, Message::Quit},
        {"window closed", SDL_WINDOWEVENT_CLOSE, true, Message::Close},
        {"window moved", SDL_WINDOWEVENT_MOVED, false, Message::Move},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.label);
        EventQueue queue;
        PushWindowEvent(SDL_WINDOWEVENT_SHOWN); // a close waits behind other events
        if (c.windowEvent)
            PushWindowEvent(c.windowEvent);
        else
        {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
        EXPECT_EQ(StopPending(), c.stops);
        WindowMessage message;
        ASSERT_TRUE(NextMessage(nullptr, message));
        ASSERT_TRUE(NextMessage(nullptr, message)) << "every event is left in the queue";
        EXPECT_EQ(message.id, c.message);
    }

    PostQuit();
    EXPECT_TRUE(StopPending()) << "a quit the window procedure posted";
    WindowMessage message;
    ASSERT_TRUE(NextMessage(nullptr, message));
    EXPECT_EQ(message.id, Message::Quit);
    EXPECT_FALSE(StopPending());
}
