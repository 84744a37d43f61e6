/*
 * Implements the desktop test driver. Free helpers find the built game, map virtual keys to the
 * key names xdotool takes, and run shell commands for their output. Frame offers pixel queries on
 * read-back images. GameDriver sends X input and then waits until the game's input reflects it.
 * GameInProcess steps the EngineCore singleton in this process and reads back frames. GameProcess
 * forks the binary, polls it with waitpid and caches its exit status in `status`, which stays -1
 * until the child has been reaped.
 */
#include "tests/support/GameDriver.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

#include <SDL.h>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include "engine/EngineCore.h"
#include "engine/InputSystem.h"
#include "engine/Object.h"
#include "engine/PlatformSystem.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/GraphicsSystem.h"
#include "engine/graphics/ScreenSpace.h"
#include "entry/Systems.h"
#include "platform/UserFolder.h"
#include "tests/support/PrivateDisplay.h"
#include "tests/support/WindowTesting.h"
#include "tests/support/XWindow.h"

namespace R37::Testing
{
std::string GameBinary()
{
    // Resolved through /proc/self/exe, so it is found beside the running test binary whatever the
    // current directory.
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "mirrel").string();
}

namespace
{

// What the command printed, its last line break dropped.
std::string CommandOutput(const std::string& command)
{
    // Output is gathered in 256-byte reads until end of stream; if popen fails the result is
    // empty.
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        pclose(pipe);
    }
    // Every trailing newline is removed, so a window id printed by xdotool compares equal to the
    // stored id.
    while (!output.empty() && output.back() == '\n')
        output.pop_back();
    return output;
}

struct XKeyName
{
    uint8_t key;
    const char* name;
};

// The keys the tests press that are not a letter or a digit: virtual-key number to X's key name.
static const XKeyName xKeyNames[] = {
    {0x08, "BackSpace"}, // VK_BACK
    {0x09, "Tab"},       // VK_TAB
    {0x0D, "Return"},    // VK_RETURN
    {0x10, "shift"},     // VK_SHIFT
    {0x11, "ctrl"},      // VK_CONTROL
    {0x12, "alt"},       // VK_MENU
    {0x1B, "Escape"},    // VK_ESCAPE
    {0x20, "space"},     // VK_SPACE
    {0x25, "Left"},      // VK_LEFT
    {0x26, "Up"},        // VK_UP
    {0x27, "Right"},     // VK_RIGHT
    {0x28, "Down"},      // VK_DOWN
    {0x73, "F4"},        // VK_F4
    {0x79, "F10"},       // VK_F10
};

// Virtual-key letters are uppercase ASCII while X names them in lowercase, so 'A' (0x41) becomes
// "a". Digits keep their character, anything else comes from the table, and an unknown key gives
// "" so that CanType and KeyDown refuse it.
std::string XKey(uint8_t key)
{
    if (key >= 'A' && key <= 'Z')
        return std::string(1, static_cast<char>(key - 'A' + 'a'));
    if (key >= '0' && key <= '9')
        return std::string(1, static_cast<char>(key));
    for (const XKeyName& entry : xKeyNames)
        if (entry.key == key)
            return entry.name;
    return "";
}

// X's mouse buttons as the input reads them.
uint8_t ButtonKey(int button)
{
    switch (button)
    {
    case 1: return Platform::VirtualKey::LeftButton;
    case 2: return Platform::VirtualKey::MiddleButton;
    case 3: return Platform::VirtualKey::RightButton;
    // Buttons other than 1 to 3 map to 0, which KeyReads treats as unknown, so no wait follows.
    default: return 0;
    }
}
}

std::string WhyNoDesktop(bool binary)
{
    if (binary && !std::filesystem::exists(GameBinary()))
        return "the game binary is not built";
    // An empty string means the desktop can be driven.
    if (!RealDisplayAvailable() || std::system("command -v xdotool >/dev/null 2>&1") != 0)
        return "needs an X display and xdotool";
    return "";
}

bool CanType(uint8_t key)
{
    return !XKey(key).empty();
}

std::string GameFolder()
{
    return std::string(R37_SOURCE_DIR) + "/game";
}

bool UpdatesUntil(const std::function<bool()>& condition)
{
    EngineCore& engine = EngineCore::GetInstance();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline)
    {
        // A zero time step makes the engine poll its window without moving game time forward;
        // between polls there is a 10 ms pause, and a wall-clock bound of 60 s applies.
        engine.Update(0.0f);
        if (condition())
            return true;
        SDL_Delay(10);
    }
    return false;
}

// --- frames ---

int Frame::Count(int x0, int y0, int x1, int y1, const std::function<bool(int, int, int)>& test) const
{
    int found = 0;
    // The box is clipped to the frame, so a box wholly outside it, or one with x0 >= x1, counts 0.
    for (int y = std::max(0, y0); y < std::min(height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(width, x1); ++x)
        {
            const uint8_t* p = At(x, y);
            if (test(p[0], p[1], p[2]))
                ++found;
        }
    return found;
}

double Frame::Brightness() const
{
    if (pixels.empty())
        return -1.0;
    double sum = 0.0;
    // Alpha is ignored; a single pixel (30, 60, 90, 255) gives 60.
    for (size_t i = 0; i < pixels.size(); i += 4)
        sum += (pixels[i] + pixels[i + 1] + pixels[i + 2]) / 3.0;
    return sum / static_cast<double>(pixels.size() / 4);
}

void Frame::Keep(const std::string& name) const
{
    // Frames are written only when R37_KEEP_FRAMES is set or the test has already failed.
    if (!std::getenv("R37_KEEP_FRAMES") && !testing::Test::HasFailure())
        return;
    const std::string file = testing::TempDir() + "r37-" + name + ".png";
    // Without the alpha channel: the blend leaves the target's alpha at the last source alpha, and the
    // window ignores it.
    std::vector<uint8_t> rgb;
    rgb.reserve(pixels.size() / 4 * 3);
    for (size_t i = 0; i < pixels.size(); i += 4)
        rgb.insert(rgb.end(), {pixels[i], pixels[i + 1], pixels[i + 2]});
    stbi_write_png(file.c_str(), width, height, 3, rgb.data(), width * 3);
    std::printf("frame: %s\n", file.c_str());
}

// --- the driver ---

bool GameDriver::WaitUntil(const std::function<bool()>& condition, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    // The condition is checked after each step and before the deadline, so a condition met on the
    // last step still counts; once the game stops, one last check decides.
    while (Running())
    {
        Step();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    }
    return condition();
}

bool GameDriver::Focus()
{
    // Another program may take the focus between the request and the check: ask again.
    for (int attempt = 0; attempt < 5; ++attempt)
    {
        // Each of the five tries waits up to 10 s for the game to report focus.
        Xdotool("windowfocus --sync " + window);
        if (WaitUntil([&] { return HasFocus(); }, 10))
            return true;
    }
    return false;
}

bool GameDriver::Send(const std::string& action, uint8_t key, bool down)
{
    if (!Xdotool(action))
        return false;
    bool known = true;
    // This first call only finds out whether the key can be observed; when it cannot (the binary,
    // or key 0), the press counts as done once xdotool accepted it.
    KeyReads(key, down, known);
    if (!known)
        return true;
    // A press the game never sampled between its down and its up is lost: wait until the input has it.
    return WaitUntil([&] { return KeyReads(key, down, known); });
}

bool GameDriver::KeyDown(uint8_t key)
{
    const std::string name = XKey(key);
    // A key with no X name fails without anything being sent.
    return !name.empty() && Send("keydown " + name, key, true);
}

bool GameDriver::KeyUp(uint8_t key)
{
    const std::string name = XKey(key);
    return !name.empty() && Send("keyup " + name, key, false);
}

bool GameDriver::ButtonDown(int button)
{
    return Send("mousedown " + std::to_string(button), ButtonKey(button), true);
}

bool GameDriver::ButtonUp(int button)
{
    return Send("mouseup " + std::to_string(button), ButtonKey(button), false);
}

bool GameDriver::MouseTo(int x, int y)
{
    return Xdotool("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
}

bool GameDriver::Press(uint8_t key, uint8_t modifier)
{
    bool sent = true;
    if (modifier)
        sent = KeyDown(modifier);
    // Each call comes before `&& sent`, so every step still runs after an earlier failure and the
    // key and modifier are always released.
    sent = KeyDown(key) && sent;
    Hold();
    sent = KeyUp(key) && sent;
    Hold();
    if (modifier)
        sent = KeyUp(modifier) && sent;
    return sent;
}

// --- the engine in this process ---

GameInProcess::GameInProcess(const std::string& folder)
    : engine(EngineCore::GetInstance()), previousDataFolder(engine.dataFolder), workingDirectory(folder)
{
    // The data folder is made per engine title under the fresh user folder; the header declares
    // `user` ahead of previousDataFolder, so it already exists here.
    engine.dataFolder = user.path + "/" + engine.title + "/";
    Platform::MakeFolder(engine.dataFolder);
}

GameInProcess::~GameInProcess()
{
    // Stop comes first so the systems exit while the data folder still points into the temporary
    // user folder.
    Stop();
    engine.dataFolder = previousDataFolder;
}

bool GameInProcess::ReadStartup()
{
    // Systems are created before the start-up file is read; if the file is missing they stay
    // created and the result is false.
    CreateSystems(engine);
    Stream startup("Data/EngineStartup.json");
    if (!startup.IsValid())
        return false;
    engine.Read(startup);
    scenes = engine.GetSystem<SceneSystem>();
    return scenes != nullptr;
}

bool GameInProcess::Start()
{
    engine.Initialize();
    platform = engine.GetSystem<PlatformSystem>();
    graphics = engine.GetSystem<GraphicsSystem>();
    scenes = engine.GetSystem<SceneSystem>();
    input = engine.GetSystem<InputSystem>();
    // With no platform system there is no window id, and without a window id Start fails; a
    // graphics system, when present, must also have its device ready.
    window = platform ? XWindowId(platform->SdlWindow()) : "";
    return !window.empty() && (!graphics || graphics->d3d.IsReady());
}

bool GameInProcess::Launch(const std::string& firstScene)
{
    if (!ReadStartup())
        return false;
    // Changing the scene before Start makes firstScene take the place of the starting scene.
    scenes->ChangeScene(firstScene);
    return Start();
}

void GameInProcess::Stop()
{
    ResetEngine();
    // The pointers are cleared so that nothing reaches the removed systems, and an empty window
    // marks the driver as not started.
    platform = nullptr;
    graphics = nullptr;
    scenes = nullptr;
    input = nullptr;
    window.clear();
}

void GameInProcess::Frame()
{
    // A fixed 1/60 s step keeps frame counts equal to game time.
    engine.Update(1.0f / 60.0f);
    engine.Render();
    SDL_Delay(1); // room for the X server to run on a busy machine
}

void GameInProcess::Frames(int count)
{
    // The loop stops early once the engine disables itself, as when the game quits.
    for (int i = 0; i < count && engine.enabled; ++i)
        Frame();
}

bool GameInProcess::FramesUntil(const std::function<bool()>& condition, int limit)
{
    for (int i = 0; i < limit && engine.enabled; ++i)
    {
        Frame();
        if (condition())
            return true;
    }
    return false;
}

Testing::Frame GameInProcess::Capture()
{
    engine.Update(1.0f / 60.0f);
    return Draw();
}

Testing::Frame GameInProcess::Draw()
{
    Testing::Frame frame;
    // Every enabled system draws and the sprite batch is flushed, so its sprites are in the back
    // buffer before it is read back and then presented.
    graphics->d3d.BeginFrame();
    for (BaseSystem* system : engine.systems)
        if (system->enabled)
            system->Render();
    graphics->d3d.EndSpriteBatch();
    graphics->d3d.ReadBackBuffer(frame.pixels, frame.width, frame.height);
    graphics->d3d.Present();
    return frame;
}

bool GameInProcess::InScene(const std::string& sceneName) const
{
    // The current scene must also equal the pending one, so a scene change still under way does
    // not count.
    return scenes->current && scenes->current == scenes->pending && scenes->current->name == sceneName;
}

Object* GameInProcess::Find(const std::string& objectName) const
{
    return scenes->current ? scenes->current->manager.FindObject(objectName) : nullptr;
}

Vec2 GameInProcess::OnScreen(Object* object, float* unit) const
{
    ScreenSpace screen = ScreenSpace::Of(*graphics);
    if (unit)
        *unit = screen.uiScale;
    Vec2 p = screen.Place(*object->GetComponent<Transform>(), Vec2{0.0f, 0.0f});
    // Place gives an offset from the client centre with y pointing up; it becomes top-left based
    // with y pointing down. With a client of 800 x 600 and p = (100, 50), the result is (500,
    // 250).
    return Vec2{screen.client.x * 0.5f + p.x, screen.client.y * 0.5f - p.y};
}

bool GameInProcess::Running()
{
    return engine.enabled;
}

bool GameInProcess::HasFocus()
{
    return platform && platform->isFocused;
}

bool GameInProcess::KeyReads(uint8_t key, bool down, bool& known)
{
    // Without an input system, or for key 0, the key counts as not observable.
    known = input != nullptr && key != 0;
    return known && input->IsKeyDown(key) == down;
}

// --- the binary ---

GameProcess::GameProcess(const std::string& folder) : workingDirectory(folder) {}

GameProcess::~GameProcess()
{
    // Only a child that was started and not yet reaped is killed and then reaped.
    if (pid > 0 && status == -1)
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

void GameProcess::SetEnvironment(const std::string& name, const char* value)
{
    // nullopt tells the child to unset the variable rather than set it.
    environment.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
}

void GameProcess::Preload(const char* library)
{
    SetEnvironment("LD_PRELOAD", library);
    // The sanitizers' runtime would otherwise insist on coming first and refuse to start.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    // The flag is appended after any options already set, separated by ':'.
    const std::string options = std::string(sanitizer ? sanitizer : "") + ":verify_asan_link_order=0";
    SetEnvironment("ASAN_OPTIONS", options.c_str());
}

bool GameProcess::Start()
{
    const std::string game = GameBinary();
    const std::string errors = user.path + "/stderr.txt";
    // The child's freopen would write out what the tests printed and not yet flushed a second time.
    std::fflush(stdout);
    pid = fork();
    // In the child, the exit codes 126, 125 and 127 mark a failed chdir, output redirect or exec,
    // which the exit status then shows. XDG_DATA_HOME is set before the custom environment, so
    // SetEnvironment can override it.
    if (pid == 0)
    {
        if (chdir(workingDirectory.c_str()) != 0)
            _exit(126);
        setenv("XDG_DATA_HOME", user.path.c_str(), 1);
        for (const auto& [name, value] : environment)
        {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        // A sanitizer build of the game checks its leaks at exit like the tests do: a leak of ours makes
        // its exit status non-zero.
        if (!freopen("/dev/null", "w", stdout) || !freopen(errors.c_str(), "w", stderr))
            _exit(125);
        execl(game.c_str(), game.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // True only tells that fork succeeded; a failed exec shows later as status 127.
    return pid > 0;
}

bool GameProcess::Running()
{
    if (pid <= 0 || status != -1)
        return false;
    int raw = 0;
    // WNOHANG returns 0 while the child runs; any result other than the pid counts as still
    // running.
    if (waitpid(pid, &raw, WNOHANG) != pid)
        return true;
    // A signal death maps to 128 + the signal, so SIGKILL (9) gives 137.
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return false;
}

void GameProcess::Step()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(50)); // a poll, not a wait for anything
}

bool GameProcess::WaitForWindow()
{
    // A sanitised start-up on a loaded machine takes many seconds.
    WaitUntil(
        [&] {
            // Takes the first window xdotool finds for the pid; WaitUntil also stops if the game
            // exits first.
            window = CommandOutput("xdotool search --pid " + std::to_string(pid) + " 2>/dev/null | head -n 1");
            return !window.empty();
        },
        120);
    return !window.empty();
}

int GameProcess::WaitForExit()
{
    // The leak check at exit of a sanitised game is slow on a loaded machine.
    WaitUntil([] { return false; }, 120);
    if (Running())
    {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        // The exit status is recorded here, since this waitpid reaped the child without reading
        // its status.
        status = 128 + SIGKILL;
        return -1;
    }
    return status;
}

void GameProcess::Signal(int signal)
{
    // Only an unreaped child is signalled, so a pid the system has since reused is never hit.
    if (Running())
        kill(pid, signal);
}

bool GameProcess::HasFocus()
{
    return CommandOutput("xdotool getwindowfocus 2>/dev/null") == window;
}

std::string GameProcess::SaveFolder() const
{
    // Built from the test process's engine title, under the user folder the child got as
    // XDG_DATA_HOME.
    return user.path + "/" + EngineCore::GetInstance().title + "/";
}

std::string GameProcess::Log() const
{
    return ReadFile(SaveFolder() + "Trace.log");
}

Testing::Frame GameProcess::Grab() const
{
    Testing::Frame frame;
    GrabXWindow(window, frame.pixels, frame.width, frame.height);
    return frame;
}

std::string GameProcess::Errors() const
{
    return ReadFile(user.path + "/stderr.txt");
}
}
