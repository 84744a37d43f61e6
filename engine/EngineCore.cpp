#include "engine/EngineCore.h"

#include <cstdlib>
#include <optional>

#include "engine/DataName.h"
#include "engine/FrameLog.h"
#include "engine/FramePacer.h"
#include "engine/PlatformSystem.h"
#include "engine/Stream.h"
#include "engine/TraceSystem.h"
#include "engine/graphics/GraphicsSystem.h"
#include "platform/Display.h"
#include "platform/UserFolder.h"

namespace R37
{
namespace
{
// The window's display's refresh rate in Hz; 0 where the system cannot tell, or there is no window.
int DisplayRate(EngineCore& engine)
{
    GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>();
    return graphics ? Platform::DisplayRefreshRate(graphics->d3d.device.window) : 0;
}

int64_t IntervalOf(int rate)
{
    return rate > 0 ? 1000000000 / rate : 0;
}

// Paces frames to the display, where presenting may not wait for it; none without a device or with
// framePacing off. Logs a refused vertical sync.
std::optional<FramePacer> MakePacer(EngineCore& engine, int rate)
{
    GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>();
    if (!engine.framePacing || !graphics || !graphics->d3d.IsReady())
        return std::nullopt;
    if (!graphics->d3d.verticalSync)
    {
        FramePacer pacer(IntervalOf(rate), FramePacer::VerticalSync::Refused);
        Trace(1) << "[EngineCore] Vertical sync refused: frames paced to " << pacer.PacedRate() << " Hz.\n";
        return pacer;
    }
    return FramePacer(IntervalOf(rate), FramePacer::VerticalSync::Accepted);
}

PresentWait TakePresentWait(EngineCore& engine)
{
    GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>();
    return graphics ? graphics->d3d.TakePresentWait() : PresentWait{};
}

FramePacer::Showing WindowShowing(EngineCore& engine)
{
    PlatformSystem* platform = engine.GetSystem<PlatformSystem>();
    if (platform && platform->IsWindowMinimized())
        return FramePacer::Showing::Minimized;
    if (platform && platform->IsWindowHidden())
        return FramePacer::Showing::Hidden;
    return FramePacer::Showing::Shown;
}
}

EngineCore& EngineCore::GetInstance()
{
    static EngineCore instance;
    return instance;
}

EngineCore::EngineCore() : EngineBaseClass("EngineCore")
{
    std::optional<std::string> appData = Platform::LocalAppDataPath();
    if (!appData)
        std::abort(); // no home directory at all: nowhere to keep the log or the saves
    dataFolder = *appData + "/" + title + "/";
    // Ignored on failure: the log and the saves then fail to open in it.
    Platform::MakeFolder(dataFolder);
}

EngineCore::~EngineCore() = default;

void EngineCore::Read(Stream& stream)
{
    // The Stream's own message is a warning, below the threshold in force until this file sets one.
    if (!stream.IsValid())
        Trace(3) << "[EngineCore] Failed to read the start-up file; every system keeps its defaults.\n";
    // The top-level file is "Data/EngineStartup.json": naming it in its own list is a cycle too.
    std::set<std::string> readingPath{"EngineStartup"};
    ReadStartup(stream, readingPath);
}

void EngineCore::ReadStartup(Stream& stream, std::set<std::string>& readingPath)
{
    Stream systemList;
    if (stream.Read("Systems", systemList))
    {
        for (Stream& element : systemList)
        {
            std::string systemName;
            element.Read("System Name", systemName);
            for (BaseSystem* system : systems)
            {
                if (system && system->name == systemName)
                {
                    element.Read("Enabled", system->enabled);
                    system->Read(element);
                    break;
                }
            }
        }
    }

    std::vector<std::string> otherStartups;
    stream.Read("Other Startups", otherStartups);
    for (const std::string& startupName : otherStartups)
    {
        if (!AcceptDataName(startupName, "EngineCore", "startup file", "Data/"))
            continue;
        if (readingPath.count(startupName))
        {
            Trace(2) << "[EngineCore] Startup file \"" << startupName
                     << "\" is already being read; skipped.\n";
            continue;
        }
        Stream other("Data/" + startupName + ".json");
        if (!other.IsValid())
        {
            Trace(2) << "Failed to open file: \"" << startupName << "\"";
            break;
        }
        readingPath.insert(startupName);
        ReadStartup(other, readingPath);
        readingPath.erase(startupName);
    }
}

void EngineCore::Initialize()
{
    // Disabled systems are initialised too: enabling one later in the inspector starts its updates.
    for (size_t i = 0; i < systems.size(); ++i)
        systems[i]->Initialize();
}

void EngineCore::Update(float dt)
{
    for (size_t i = 0; i < systems.size(); ++i)
        if (systems[i] && systems[i]->enabled)
            systems[i]->Update(dt);
}

void EngineCore::Render()
{
    // The back end opens the frame (state, clear, text batch begun) whether or not its system is enabled.
    GraphicsSystem* graphics = GetSystem<GraphicsSystem>();
    if (graphics)
        graphics->d3d.BeginFrame();
    for (size_t i = 0; i < systems.size(); ++i)
        if (systems[i] && systems[i]->enabled)
            systems[i]->Render();
    if (graphics)
    {
        graphics->d3d.EndSpriteBatch(); // queued text lands over everything drawn before
        graphics->d3d.Present();
    }
}

void EngineCore::Exit()
{
    // Last created first; a system looking others up while it exits finds only earlier ones.
    for (size_t i = systems.size(); i-- > 0;)
    {
        BaseSystem* system = systems[i];
        if (!system)
            continue;
        system->Exit();
        systems[i] = nullptr; // nobody finds a system that is being destroyed
        ++systemsGeneration;
        delete system;
    }
    systems.clear();
    ++systemsGeneration;
}

void EngineCore::RunFrameLoop(FrameTimer& timer)
{
    int rate = DisplayRate(*this);
    std::optional<FramePacer> pacer = MakePacer(*this, rate);
    FrameLog log;
    int pacedRate = pacer ? pacer->PacedRate() : 0;
    displayChanged = false;
    while (enabled)
    {
        float dt = timer.NextFrameTime(resetFrameTime);
        timer.MarkUpdateStart();
        Update(dt);
        Render();
        if (pacer)
        {
            const FramePacer::Showing showing = WindowShowing(*this);
            const PresentWait presented = TakePresentWait(*this);
            // A frame with time to spare is shown before the wait, not after it; a late one is swapped while
            // the next frame's update runs (or as that frame opens, where the presenter cannot run).
            if (pacer->WillWait(showing, presented))
                if (GraphicsSystem* graphics = GetSystem<GraphicsSystem>())
                    graphics->d3d.CompletePresent();
            // Inside the measured frame, where a vertical sync wait would be: dt stays the frame's length.
            pacer->Wait(showing, presented);
        }
        timer.MarkRenderEnd();
        if (pacer && pacer->PacedRate() != pacedRate)
        {
            pacedRate = pacer->PacedRate();
            if (pacedRate > 0)
                Trace(1) << "[EngineCore] Frames paced to " << pacedRate << " Hz.\n";
            else
                Trace(1) << "[EngineCore] Presenting waits for the display: frames no longer paced.\n";
        }
        // Some systems change a display's mode without telling: its rate is also read once a second.
        const bool lineWritten = log.Count(timer.LastFrameNanoseconds(), pacedRate);
        if (pacer && (displayChanged || lineWritten))
        {
            displayChanged = false;
            const int current = DisplayRate(*this);
            if (current != rate)
            {
                rate = current;
                if (rate > 0)
                    Trace(1) << "[EngineCore] The display refreshes at " << rate << " Hz.\n";
                else
                    Trace(1) << "[EngineCore] The display's refresh rate is unknown.\n";
                pacer->SetDisplayInterval(IntervalOf(rate));
            }
        }
    }
}

void EngineCore::DrawImGui()
{
    ImGui::Checkbox("Is Running", &enabled);
    systemFilter.Draw("System Filter (\"incl,-excl\")", 150);
    ImGui::Separator();
    for (BaseSystem* system : systems)
    {
        if (!system || !systemFilter.PassFilter(system->name.c_str()))
            continue;
        if (ImGui::CollapsingHeader(system->name.c_str()))
        {
            ImGui::Indent();
            std::string label = "Enabled###" + std::to_string(system->id);
            ImGui::Checkbox(label.c_str(), &system->enabled);
            system->DrawImGui();
            ImGui::Unindent();
        }
    }
}
}
