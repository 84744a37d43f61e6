// PaskScene: a developer test scene for object look-up by name, rotation, inventory additions and window
// sizes. Its objects update twice a frame (once by the scene system, once here).
// Keys: J/K/L add 1-6 Mushroom/Wood/Stone; Z/X/C set the window to 1280x540, 960x540, 640x480.
#pragma once

#include "engine/BaseScene.h"

namespace R37
{
class PaskScene : public BaseScene
{
public:
    PaskScene();
    ~PaskScene() override;

    void Initialize() override;
    void Update(float dt) override;
    void Exit() override;
};
}
