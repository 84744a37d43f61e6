// ChangeSceneOnKey: changes scene in the frame an input action is pressed (a "press any key" screen,
// a developer shortcut in content). The switch happens at the scene system's next update.
#pragma once

#include <string>

#include "engine/BaseComponent.h"

namespace R37
{
class ChangeSceneOnKey : public BaseBehavior
{
public:
    ChangeSceneOnKey();
    ~ChangeSceneOnKey() override;

    void Read(Stream& stream) override;  // "Alias", "Scene"
    void Write(Stream& stream) override; // "Alias", "Scene"
    void Update(float dt) override;
    BaseComponent* Clone() const override;
    void DrawImGui() override;

    std::string alias; // an action name as bound in the start-up file, upper case
    std::string scene;
};
}
