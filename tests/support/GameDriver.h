// Drives the game in a real window on the X display as a player would: real key and pointer events
// through the X server (xdotool), the focus taken back before pressing, waits on conditions whose bound
// only ends a hang (a machine loaded five times over its cores must still pass), frames read back, and
// the game stopped however the test ends. GameInProcess runs the engine in the test's own process, where
// its state can be checked; GameProcess runs the built binary and sees only its window, log and files.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "engine/MathTypes.h"
#include "tests/support/TempFolder.h"

namespace R37
{
class EngineCore;
class GraphicsSystem;
class InputSystem;
class Object;
class PlatformSystem;
class SceneSystem;
}

namespace R37::Testing
{
// Why the desktop cannot be driven here (no X display, no xdotool, no built game when `binary`); empty
// when it can. Suites skip with the reason.
std::string WhyNoDesktop(bool binary = false);
// The built game beside the test program.
std::string GameBinary();

// Whether the driver has X's name for the virtual key: letters, digits, arrows and the few others the
// tests press.
bool CanType(uint8_t key);

// The game's working directory in the source tree: its Data/ and Assets/.
std::string GameFolder();

// For the window's own tests, which run no game: the engine's updates alone, a short pause between,
// until the condition holds; the bound is wall-clock and generous, as for GameDriver::WaitUntil.
bool UpdatesUntil(const std::function<bool()>& condition);

// A frame as drawn: RGBA, top row first.
struct Frame
{
    std::vector<uint8_t> pixels;
    int width = 0;
    int height = 0;

    const uint8_t* At(int x, int y) const { return &pixels[(static_cast<size_t>(y) * width + x) * 4]; }
    // Pixels in the box (top-left based, right and bottom excluded, clipped) that pass the test.
    int Count(int x0, int y0, int x1, int y1, const std::function<bool(int r, int g, int b)>& test) const;
    // Mean brightness of every pixel; -1 for an empty frame.
    double Brightness() const;
    // Saved as "r37-<name>.png" in the test folder when the test has failed so far or R37_KEEP_FRAMES is
    // set, and the file named on the output.
    void Keep(const std::string& name) const;
};

class GameDriver
{
public:
    virtual ~GameDriver() = default;

    // Runs the game on (a frame in process; a short pause for a binary) until the condition holds. The
    // bound is wall-clock and generous: it only ends a test that would otherwise hang.
    bool WaitUntil(const std::function<bool()>& condition, int seconds = 60);

    // Takes the focus back (another program may hold it), retrying, until the game sees it.
    bool Focus();

    // Keys by their virtual-key number, as the data bind them; the mouse buttons as X numbers them
    // (1 left, 2 middle, 3 right). Each waits until the game has seen the change where it can tell.
    bool KeyDown(uint8_t key);
    bool KeyUp(uint8_t key);
    bool MouseTo(int x, int y); // client pixels
    bool ButtonDown(int button);
    bool ButtonUp(int button);
    // One key held for a few frames and let go, with `modifier` held around it when given.
    bool Press(uint8_t key, uint8_t modifier = 0);

    std::string window; // the game window's X id; empty until it shows

protected:
    virtual void Step() = 0;
    // Lets the game sample a key press: a few frames in process, nothing for the binary.
    virtual void Hold() {}
    virtual bool Running() = 0;
    virtual bool HasFocus() = 0;
    // Whether the game's input reads the key as down; `known` false where the input cannot be seen (the
    // binary's), and the driver goes on at once.
    virtual bool KeyReads(uint8_t key, bool down, bool& known) = 0;

private:
    bool Send(const std::string& action, uint8_t key, bool down);
};

// The engine in this process. Built with a fresh user folder (the log and the saves land there) and the
// working directory given; destroying it exits and removes every system and restores both.
class GameInProcess : public GameDriver
{
public:
    explicit GameInProcess(const std::string& workingDirectory = GameFolder());
    ~GameInProcess() override;
    GameInProcess(const GameInProcess&) = delete;
    GameInProcess& operator=(const GameInProcess&) = delete;

    // The game's own systems with its start-up file read; then Start. Launch does both and opens
    // `firstScene` in place of the starting scene.
    bool ReadStartup();
    bool Start();
    bool Launch(const std::string& firstScene);
    // Every system exits and goes, as when the game ends; Launch may follow.
    void Stop();

    void Frame();
    void Frames(int count);
    // Game-time waits: the condition within `limit` frames at 1/60 s each.
    bool FramesUntil(const std::function<bool()>& condition, int limit);

    // The next frame drawn after an update, read back before it is presented. Draw skips the update.
    Testing::Frame Capture();
    Testing::Frame Draw();

    bool InScene(const std::string& sceneName) const;
    Object* Find(const std::string& objectName) const;
    // Where an interface object is placed, in window pixels from the top-left corner; `unit` gets how
    // many pixels an interface unit is.
    Vec2 OnScreen(Object* object, float* unit = nullptr) const;

    EngineCore& engine;
    PlatformSystem* platform = nullptr;
    GraphicsSystem* graphics = nullptr;
    SceneSystem* scenes = nullptr;
    InputSystem* input = nullptr;
    TempFolder user;

protected:
    void Step() override { Frame(); }
    void Hold() override { Frames(4); }
    bool Running() override;
    bool HasFocus() override;
    bool KeyReads(uint8_t key, bool down, bool& known) override;

private:
    std::string previousDataFolder;
    WorkingDirectory workingDirectory;
};

// The built game binary, started with a fresh user folder (`user`) in the working directory given; its
// error stream goes to "stderr.txt" in the user folder. Destroying it kills and reaps a game still running.
class GameProcess : public GameDriver
{
public:
    explicit GameProcess(const std::string& workingDirectory = GameFolder());
    ~GameProcess() override;
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    // Sets a variable in the environment the game starts with; null removes it.
    void SetEnvironment(const std::string& name, const char* value);
    // Preloads a library of the tests into the game, ahead of the sanitizers' runtime.
    void Preload(const char* library);
    bool Start();
    bool WaitForWindow();
    // The exit status (128 + the signal for a signal) once the game ends; -1, and the game killed, when it
    // has not ended within the bound.
    int WaitForExit();
    void Signal(int signal);
    bool Running() override;

    // What the game wrote: its log below the user folder, and its error stream.
    std::string Log() const;
    std::string Errors() const;
    std::string SaveFolder() const; // ends with '/'
    pid_t Pid() const { return pid; }
    // The window's pixels as the X server holds them; empty while it shows none.
    Testing::Frame Grab() const;

    TempFolder user;

protected:
    void Step() override;
    bool HasFocus() override;
    bool KeyReads(uint8_t, bool, bool& known) override
    {
        known = false;
        return true;
    }

private:
    std::string workingDirectory;
    std::vector<std::pair<std::string, std::optional<std::string>>> environment;
    pid_t pid = -1;
    int status = -1;
};
}
