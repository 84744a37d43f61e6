// The window procedure's rules, the pump and focus, with SDL's event queue and a stand-in window: no
// display needed. The real window is exercised in WindowDisplayTest.
#include <string>
#include <typeinfo>
#include <vector>

#include <gtest/gtest.h>

#include "engine/EngineCore.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/PlatformSystem.h"
#include "engine/Stream.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTesting.h"

using namespace R37;
using namespace R37::Platform;
using R37::Testing::EventQueue;

namespace
{
// One hook call: which hook ran, the message it got, and isResizing at that moment, so a test can
// see the flag's timing relative to the hooks.
struct Seen
{
    int hook;
    uint32_t message;
    bool resizingFlag;
};

class PlatformSystemTest : public testing::Test
{
protected:
    // Each test gets a fresh PlatformSystem in the singleton engine, and TearDown resets the
    // engine so no system or flag leaks into the next test.
    void SetUp() override { platform = engine.AddSystem<PlatformSystem>(); }
    void TearDown() override { Testing::ResetEngine(); }

    // Appends a hook that records what it sees and answers a fixed value.
    void AddHook(int number, bool answer)
    {
        // The hook reads platform->isResizing when it is called, not when it is added. Its answer
        // is what the procedure uses to decide on default handling.
        platform->messageHooks.push_back([this, number, answer](WindowHandle, uint32_t message, WParam, LParam) {
            seen.push_back({number, message, platform->isResizing});
            return answer;
        });
    }
    // Lists, in the order seen, the messages one hook received.
    std::vector<uint32_t> MessagesSeenBy(int hook) const
    {
        std::vector<uint32_t> messages;
        for (const Seen& s : seen)
            if (s.hook == hook)
                messages.push_back(s.message);
        return messages;
    }

    EngineCore& engine = EngineCore::GetInstance();
    PlatformSystem* platform = nullptr;
    std::vector<Seen> seen;
};
}

TEST_F(PlatformSystemTest, ReadTakesTheStartupKeysAndLeavesAbsentOnes)
{
    Testing::TempFolder folder;
    Stream full(folder.Write("full.json", R"({"Fullscreen": true, "Window Width": 800, "Window Height": 600,
        "Show Window": false, "Window Title": "Mirrel", "Debug Console": true})"));
    // "Show Window": false gives showCommand 0, and the other keys map directly onto fields.
    platform->Read(full);
    EXPECT_TRUE(platform->isFullscreen);
    EXPECT_EQ(platform->settings.width, 800u);
    EXPECT_EQ(platform->settings.height, 600u);
    EXPECT_EQ(platform->settings.showCommand, 0);
    EXPECT_EQ(platform->settings.title, "Mirrel");
    EXPECT_TRUE(platform->settings.debugConsole);

    // This system is never added to the engine. An empty document leaves its defaults: 1024×768,
    // showCommand 1, the default title, no console, not fullscreen.
    PlatformSystem defaults;
    Stream empty(folder.Write("empty.json", "{}"));
    defaults.Read(empty);
    EXPECT_FALSE(defaults.isFullscreen);
    EXPECT_EQ(defaults.settings.width, 1024u);
    EXPECT_EQ(defaults.settings.height, 768u);
    EXPECT_EQ(defaults.settings.showCommand, 1);
    EXPECT_EQ(defaults.settings.title, "Window Title");
    EXPECT_FALSE(defaults.settings.debugConsole);
}

TEST_F(PlatformSystemTest, HooksRunInOrderAndOnlyTheLastAnswerDecidesOnTheDefault)
{
    // Alt+F4 is the message whose default shows: it asks to close, which destroys, which quits.
    struct Case
    {
        bool first;
        bool last;
        bool defaultRuns;
    };
    // Only the last hook's answer counts: true from the second hook stops the default handling
    // whatever the first says, and false lets it run even if the first answered true.
    const Case cases[] = {{true, false, true}, {false, true, false}, {false, false, true}, {true, true, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.first << " then " << c.last);
        EventQueue queue;
        seen.clear();
        platform->messageHooks.clear();
        // A case whose default ran has stopped the engine, so each case starts with it enabled
        // again.
        engine.enabled = true;
        AddHook(1, c.first);
        AddHook(2, c.last);

        // When the default runs, it sends Close and then Destroy back through the procedure, so
        // both hooks see those too, in the same order.
        PlatformSystem::WndProc(nullptr, Message::SysKeyDown, VirtualKey::F4, KeyAltHeld);
        std::vector<uint32_t> expected = {Message::SysKeyDown};
        if (c.defaultRuns)
            expected = {Message::SysKeyDown, Message::Close, Message::Destroy};
        EXPECT_EQ(MessagesSeenBy(1), expected);
        EXPECT_EQ(MessagesSeenBy(2), expected);
        ASSERT_GE(seen.size(), 2u);
        EXPECT_EQ(seen[0].hook, 1);
        EXPECT_EQ(seen[1].hook, 2);

        // The quit that Destroy posts is only handled by this pump, and that is what clears
        // engine.enabled.
        platform->Update(0.0f); // the posted quit arrives with the next pump
        EXPECT_EQ(engine.enabled, !c.defaultRuns);
    }
}

TEST_F(PlatformSystemTest, CloseStopsTheGameEvenWhenAHookClaimsIt)
{
    EventQueue queue;
    // Even with the hook claiming every message, the close still stops the game. The key pressed
    // after the close still reaches the hook in the same Update.
    AddHook(1, true); // like an editor back end that claims every window event
    Testing::PushWindowEvent(SDL_WINDOWEVENT_CLOSE);
    Testing::PushKey(SDL_KEYDOWN, SDLK_x, SDL_SCANCODE_X); // queued behind the close

    platform->Update(0.0f);
    EXPECT_FALSE(engine.enabled);
    EXPECT_EQ(MessagesSeenBy(1), (std::vector<uint32_t>{Message::Close, Message::Destroy, Message::KeyDown}))
        << "the rest of the queue is still delivered";
}

TEST_F(PlatformSystemTest, QuitEventStopsTheGameWithoutReachingTheProcedure)
{
    EventQueue queue;
    // An SDL quit event disables the engine in the pump itself, so no hook is called.
    AddHook(1, false);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    platform->Update(0.0f);
    EXPECT_FALSE(engine.enabled);
    EXPECT_TRUE(seen.empty());
}

TEST_F(PlatformSystemTest, MovingResetsFrameTimeAndSizingFlagsLastUntilTheLoopEnds)
{
    AddHook(1, false);
    engine.displayChanged = false;
    // A move asks for a zero frame time and a new look at the display. A DisplayChange message
    // sets only displayChanged.
    PlatformSystem::WndProc(nullptr, Message::Move, 0, MakeLParam(10, 20));
    EXPECT_TRUE(engine.resetFrameTime);
    EXPECT_TRUE(engine.displayChanged) << "the window may be on another display: its rate is read again";
    engine.resetFrameTime = false;
    engine.displayChanged = false;
    PlatformSystem::WndProc(nullptr, Message::DisplayChange, 1, 0);
    EXPECT_TRUE(engine.displayChanged);
    EXPECT_FALSE(engine.resetFrameTime);
    engine.displayChanged = false;

    engine.resetFrameTime = false;
    // Sizing sets isResizing and resets the frame time. On ExitSizeMove the hooks run before the
    // flag is cleared, so the fourth record still shows it set.
    PlatformSystem::WndProc(nullptr, Message::Sizing, 0, 0);
    EXPECT_TRUE(platform->isResizing);
    EXPECT_TRUE(engine.resetFrameTime);
    PlatformSystem::WndProc(nullptr, Message::ExitSizeMove, 0, 0);
    EXPECT_FALSE(platform->isResizing);
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_TRUE(seen[3].resizingFlag) << "hooks see the end of the loop with the flag still set";

    // This window system has no sizing loop: every size change zeroes the next frame's time.
    for (WParam kind : {SizeRestored, SizeMaximized, SizeMinimized})
    {
        // Every kind of size message resets the frame time, and each one also reaches the hook,
        // which brings the count to 7.
        engine.resetFrameTime = false;
        PlatformSystem::WndProc(nullptr, Message::Size, kind, MakeLParam(640, 480));
        EXPECT_TRUE(engine.resetFrameTime) << kind;
    }
    EXPECT_EQ(seen.size(), 7u) << "the hooks still see every size message";
}

TEST_F(PlatformSystemTest, WithoutThePlatformSystemTheProcedureDoesNothing)
{
    AddHook(1, false);
    // Exit removes the PlatformSystem, so the procedure returns 0, calls no hook and leaves the
    // engine running.
    engine.Exit(); // no PlatformSystem any more
    platform = nullptr;
    EXPECT_EQ(PlatformSystem::WndProc(nullptr, Message::Close, 0, 0), 0);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(engine.enabled);
}

TEST_F(PlatformSystemTest, FocusLossSendsPauseOnlyWhileAPauseScreenAsks)
{
    for (bool pauseScreen : {true, false})
    {
        SCOPED_TRACE(pauseScreen ? "with a pause screen" : "without");
        Testing::ResetEngine();
        EventSystem* events = engine.AddSystem<EventSystem>();
        platform = engine.AddSystem<PlatformSystem>();
        std::vector<const void*> pauseSenders;
        // The listener is registered under GenericEvent's type name, so each message it receives
        // is read as a GenericEvent, and only those named "Pause" are counted.
        events->RegisterListener(
            nullptr, nullptr,
            [&](BaseMessage* message) {
                if (static_cast<GenericEvent*>(message)->name == "Pause")
                    pauseSenders.push_back(message->sender);
            },
            typeid(GenericEvent).name());

        EventQueue queue;
        platform->windowHandle = Testing::StandInWindow(true);
        platform->pauseOnFocusLoss = pauseScreen;
        platform->Update(0.0f);
        EXPECT_TRUE(platform->isFocused);

        Testing::PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
        // A second pump after the loss must not send a second Pause, and regaining focus sends
        // none. With pauseOnFocusLoss off, no Pause is sent at all.
        platform->Update(0.0f);
        platform->Update(0.0f);
        EXPECT_FALSE(platform->isFocused);
        Testing::PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
        platform->Update(0.0f);
        EXPECT_TRUE(platform->isFocused);

        ASSERT_EQ(pauseSenders.size(), pauseScreen ? 1u : 0u) << "once per loss, nothing on return";
        if (pauseScreen)
        {
            // The Pause must name the PlatformSystem as its sender.
            EXPECT_EQ(pauseSenders[0], SenderAddress(platform).address);
        }
    }
}

TEST_F(PlatformSystemTest, ConsoleCloseStopsTheGameAndOtherConsoleEventsPassOn)
{
    // Any event other than ConsoleCloseEvent returns false and leaves the engine running. The
    // close event returns true and stops the game.
    EXPECT_FALSE(PlatformSystem::ConsoleCtrlHandler(0)); // Ctrl+C: the default handling follows
    EXPECT_TRUE(engine.enabled);
    EXPECT_TRUE(PlatformSystem::ConsoleCtrlHandler(PlatformSystem::ConsoleCloseEvent));
    EXPECT_FALSE(engine.enabled);
}
