// BaseScene: one screen of the game with its own objects, time scale and fixed-step accumulator.
// The scene system drives a scene through the engine steps (the *Step functions), which do the engine's
// work and call the matching hook. Hooks are the virtual Initialize/Update/... with empty defaults, so a
// scene class that leaves one out can never recurse into its own engine step.
#pragma once

#include "engine/EngineBaseClass.h"
#include "engine/ObjectManager.h"

namespace R37
{
class BaseScene : public EngineBaseClass
{
public:
    explicit BaseScene(const std::string& name);
    ~BaseScene() override = 0;

    void Write(Stream& stream) override; // the manager's objects

    // Hooks, for concrete scenes.
    void Initialize() override {}
    void Update(float dt) override { (void)dt; }
    void Render() override {}
    void Exit() override {}
    virtual void Load() {}
    virtual void FixedUpdate(float step) { (void)step; }
    virtual void Unload() {}

    // Engine steps, called by the scene system.
    // Clears the restart and stop flags, time scale 1, resets the camera, then the Initialize hook.
    void InitializeStep();
    // Scaled frame: Update hook, the objects, then as many fixed steps as the accumulator holds.
    void UpdateStep(float dt);
    void RenderStep();
    // Plays "SwitchScene" on the first sound emitter, then the Exit hook, then exits and deletes every
    // object.
    void ExitStep();

    void DrawImGui() override;

    // Whether a stop request cut the scene's load or the start of its objects short: such a scene is
    // neither updated nor drawn, and nothing in it counts as the game's state.
    bool CutShort() const { return loadStopped || manager.startStopped; }

    ObjectManager manager;
    bool restart = false;
    float timeScale = 1.0f;
    float accumulator = 0.0f;            // scaled seconds not yet consumed by fixed steps; kept on restart
    float fixedStep = 1.0f / 60.0f;
    bool loadStopped = false; // set by an Initialize hook that a stop request ended; each initialise step clears it
};
}
