// ChangeTimeScaleOnSpawn: sets the current scene's time scale once, when its object starts. Nothing puts
// the earlier scale back; the next scene starts at 1 anyway.
#pragma once

#include "engine/BaseComponent.h"

namespace R37
{
class ChangeTimeScaleOnSpawn : public BaseBehavior
{
public:
    ChangeTimeScaleOnSpawn();
    ~ChangeTimeScaleOnSpawn() override;

    void Read(Stream& stream) override;  // "Time Scale"
    void Write(Stream& stream) override; // "Time Scale"
    void Initialize() override;
    BaseComponent* Clone() const override;
    void DrawImGui() override;

    // 0 by default, not 1: a block without "Time Scale" stops the scene's scaled time.
    float timeScale = 0.0f;
};
}
