// VexaScene: a developer test scene that draws a textured mesh by hand through the GPU back end, turned
// about its centre and moved with W A S D, with a debug square over the origin.
// Keys: W A S D move; R restart; P ten times faster until the next restart.
#pragma once

#include "engine/BaseScene.h"
#include "engine/MathTypes.h"

namespace R37
{
class Mesh;
class SpriteSource;

class VexaScene : public BaseScene
{
public:
    VexaScene();
    ~VexaScene() override;

    void Load() override;
    void Initialize() override;
    void Update(float dt) override;
    void Render() override;

    const SpriteSource* texture = nullptr; // owned by the sprite-source library; may be null
    const Mesh* mesh = nullptr;            // owned by the mesh library; may be null
    Vec2 offset;                           // world units
};
}
