// What a long load asks before it goes on: whether a stop was requested (a stop signal raised, a quit or
// a window's close queued) without taking the request, so the frame still stops the game as it always
// did. And a sound bank whose decoding a stop request ends: nothing of it is kept, and asked again once
// the game goes on, it loads whole.
#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ConsoleSignals.h"
#include "platform/SoundClip.h"
#include "platform/SoundEngine.h"
#include "platform/SoundFileIO.h"
#include "platform/StopRequest.h"
#include "platform/Window.h"
#include "tests/support/SoundTesting.h"
#include "tests/support/StopProbe.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTesting.h"

using namespace R37::Platform;
using namespace R37::Testing;

namespace
{
std::vector<unsigned char> Bytes(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}
}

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

// A clip at the decoding limit takes seconds: a stop request ends its decoding, WAV and Ogg alike.
TEST(StopRequest, AStopRequestEndsASoundsDecoding)
{
    TempFolder folder;
    const std::string ogg = EncodeOgg(folder, std::string(size_t(22050) * 2 * 2, '\0'), 1, 22050);
    ASSERT_FALSE(ogg.empty()) << "oggenc (vorbis-tools, see tools/install-deps.sh) made no file";
    for (const std::string& file : {SineWav(2.0, 0.5), ogg})
    {
        SoundClip clip;
        std::string error;
        {
            StopProbe stop(1);
            StopPoll poll;
            EXPECT_FALSE(DecodeSoundClip(Bytes(file), clip, error, kMaxSoundSamples, &poll));
            EXPECT_EQ(error, "stopped: the game is stopping");
        }
        StopPoll poll;
        EXPECT_TRUE(DecodeSoundClip(Bytes(file), clip, error, kMaxSoundSamples, &poll)) << error;
        EXPECT_EQ(clip.frames, size_t(44100));
    }
}

TEST(StopRequest, ABankWhoseDecodingIsStoppedLoadsNothing)
{
    TempFolder folder;
    folder.Write("One.wav", SineWav(0.1, 0.5));
    folder.Write("Two.wav", SineWav(0.1, 0.5));
    folder.Write("Test.bnk", R"({"Sounds": [{"Name": "One", "File": "One.wav"}, {"Name": "Two", "File": "Two.wav"}],
                                 "Events": [{"Name": "Play_One", "Actions": [{"Type": "Play", "Sound": "One"}]}]})");
    SoundOutput output("dummy");
    SoundFileIO io;
    std::string fallback;
    ASSERT_NO_FATAL_FAILURE(StartSoundEngineIn(io, folder.path, fallback));
    ASSERT_EQ(RegisterSoundObject(1), SoundResult::Success);
    {
        StopProbe stop(5); // the first file decodes whole, the second is cut in its decoding
        std::string reason;
        EXPECT_EQ(LoadSoundBank("Test.bnk", &reason), SoundResult::Stopped);
        EXPECT_EQ(reason, "\"Two.wav\": stopped: the game is stopping");
        EXPECT_EQ(PostSoundEvent("Play_One", 1), InvalidPlayingId) << "nothing of the bank is kept";
    }
    EXPECT_EQ(LoadSoundBank("Test.bnk"), SoundResult::Success);
    EXPECT_NE(PostSoundEvent("Play_One", 1), InvalidPlayingId);
    UnregisterAllSoundObjects();
    ClearSoundBanks();
    TermSoundEngine();
    io.Term();
    DestroySoundStreams();
    TermSoundMemory();
}
