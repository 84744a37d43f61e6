// EngineCore: the singleton that owns every system and drives them through the frame.
// Systems run in creation order (Initialize, Update, Render) and exit in reverse.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <imgui.h>

#include "engine/BaseSystem.h"
#include "engine/FrameTimer.h"

namespace R37
{
class Stream;

class EngineCore : public EngineBaseClass
{
public:
    static EngineCore& GetInstance();

    // First system whose dynamic type is T or derives from it; null when none (or already deleted
    // during Exit). Components ask for systems every frame, so a found system is kept: while the list
    // has not changed through AddSystem or Exit and still holds it at the same place, it is still the
    // first of its type. Anything else (tests edit the list directly) makes the next call search again.
    template <typename T>
    T* GetSystem()
    {
        static FoundSystem<T> kept;
        if (kept.generation == systemsGeneration && kept.index < systems.size() && systems[kept.index] == kept.entry)
            return kept.found;
        for (size_t i = 0; i < systems.size(); ++i)
        {
            if (T* found = dynamic_cast<T*>(systems[i]))
            {
                kept = FoundSystem<T>{systemsGeneration, i, systems[i], found};
                return found;
            }
        }
        return nullptr;
    }

    template <typename T>
    T* AddSystem()
    {
        return AddSystem(new T);
    }

    // Adopts a system made elsewhere (one whose constructor takes arguments).
    template <typename T>
    T* AddSystem(T* system)
    {
        system->owner = this;
        systems.push_back(system);
        ++systemsGeneration;
        return system;
    }

    // Applies a start-up file: "Systems" to the named systems, then "Other Startups" depth first.
    void Read(Stream& stream) override;
    void Initialize() override;
    void Update(float dt) override;
    void Render() override;
    void Exit() override;
    void DrawImGui() override;

    // Frames while the running flag (enabled) is set; the flag is tested before the first frame. Unless
    // framePacing is off, frames are held to the display's refresh rate wherever presenting does not wait
    // for it (see FramePacer). The rate is read again after displayChanged, and with each frame line.
    void RunFrameLoop(FrameTimer& timer);

    std::string title = "Mirrel-TheHillGleaner";
    std::string dataFolder;      // the per-user folder, ending in a separator
    bool resetFrameTime = false; // set when the window moved or was resized: next dt is 0
    bool displayChanged = false; // set when the window moved or a display changed: its rate is read again
    int exitStatus = 0;          // the program's exit status: non-zero when it ended with nothing to play
    bool framePacing = true;     // off: frames run back to back without vertical sync (benchmarks, tests)
    std::vector<BaseSystem*> systems; // owned, creation order
    uint64_t systemsGeneration = 1;   // counts changes made through AddSystem and Exit
    ImGuiTextFilter systemFilter;

private:
    template <typename T>
    struct FoundSystem
    {
        uint64_t generation = 0; // never a live generation: those start at 1
        size_t index = 0;
        const BaseSystem* entry = nullptr; // compared, never followed
        T* found = nullptr;
    };

    EngineCore();
    ~EngineCore() override;
    // readingPath holds the start-up files currently being read, to refuse a cycle among them.
    void ReadStartup(Stream& stream, std::set<std::string>& readingPath);
};
}
