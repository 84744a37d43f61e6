#include "engine/EngineCore.h"

#include <cstdlib>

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
// The display's interval, and whether presenting may wait for it; never waits without a device or with
// framePacing off. Logs a refused vertical sync.
FramePacer MakePacer(EngineCore& engine)
{
    GraphicsSystem* graphics = engine.GetSystem<GraphicsSystem>();
    if (!engine.framePacing || !graphics || !graphics->d3d.IsReady())
        return FramePacer(0, FramePacer::VerticalSync::Refused);
    int rate = Platform::DisplayRefreshRate(graphics->d3d.device.window);
    if (rate <= 0)
        rate = 60; // the usual display, where the system cannot tell
    if (!graphics->d3d.verticalSync)
    {
        Trace(1) << "[EngineCore] Vertical sync refused: frames paced to " << rate << " Hz.\n";
        return FramePacer(1000000000 / rate, FramePacer::VerticalSync::Refused);
    }
    return FramePacer(1000000000 / rate, FramePacer::VerticalSync::Accepted);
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
    FramePacer pacer = MakePacer(*this);
    FrameLog log;
    int pacedRate = pacer.PacedRate();
    while (enabled)
    {
        float dt = timer.NextFrameTime(resetFrameTime);
        timer.MarkUpdateStart();
        Update(dt);
        Render();
        const FramePacer::Showing showing = WindowShowing(*this);
        // A frame with time to spare is shown before the wait, not after it; a late one is swapped while the
        // next frame's update runs (or as that frame opens, where the presenter cannot run).
        if (pacer.WillWait(showing))
            if (GraphicsSystem* graphics = GetSystem<GraphicsSystem>())
                graphics->d3d.CompletePresent();
        // Inside the measured frame, where a vertical sync wait would be: dt stays the frame's length.
        pacer.Wait(showing);
        timer.MarkRenderEnd();
        if (pacer.PacedRate() != pacedRate)
        {
            pacedRate = pacer.PacedRate();
            if (pacedRate > 0)
                Trace(1) << "[EngineCore] Frames paced to " << pacedRate << " Hz.\n";
            else
                Trace(1) << "[EngineCore] Presenting waits for the display: frames no longer paced.\n";
        }
        log.Count(timer.LastFrameNanoseconds(), pacedRate);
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
