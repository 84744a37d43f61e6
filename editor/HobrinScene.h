// HobrinScene: a developer test scene for physics, colliders, a particle effect, and text and line
// drawing. Keys: F launch the player; N/M make "Obj1" a trigger or solid again; R reload archetypes and
// restart.
#pragma once

#include "engine/BaseScene.h"

namespace R37
{
class HobrinScene : public BaseScene
{
public:
    HobrinScene();
    ~HobrinScene() override;

    void Initialize() override;
    void Update(float dt) override;
    void Render() override;
};
}
