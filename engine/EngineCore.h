// EngineCore: the singleton that owns every system and drives them through the frame.
// Systems run in creation order (Initialize, Update, Render) and exit in reverse.
#pragma once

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
    // during Exit). Linear at every call, by design: two dozen systems, nothing cached.
    template <typename T>
    T* GetSystem()
    {
        for (BaseSystem* system : systems)
            if (T* found = dynamic_cast<T*>(system))
                return found;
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
        return system;
    }

    // Applies a start-up file: "Systems" to the named systems, then "Other Startups" depth first.
    void Read(Stream& stream) override;
    void Initialize() override;
    void Update(float dt) override;
    void Render() override;
    void Exit() override;
    void DrawImGui() override;

    // Frames while the running flag (enabled) is set; the flag is tested before the first frame.
    void RunFrameLoop(FrameTimer& timer);

    std::string title = "Mirrel-TheHillGleaner";
    std::string dataFolder;      // the per-user folder, ending in a separator
    bool resetFrameTime = false; // set when the window moved or was resized: next dt is 0
    int exitStatus = 0;          // the program's exit status: non-zero when it ended with nothing to play
    std::vector<BaseSystem*> systems; // owned, creation order
    ImGuiTextFilter systemFilter;

private:
    EngineCore();
    ~EngineCore() override;
    // readingPath holds the start-up files currently being read, to refuse a cycle among them.
    void ReadStartup(Stream& stream, std::set<std::string>& readingPath);
};
}
