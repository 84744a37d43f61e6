// GeneralCheatSystem: the developer's Ctrl chords. Each cheat runs its action when its key goes down
// while Ctrl is held (raw key state, not input actions), in registration order; holding the key fires
// once. The inspector shows every cheat as a button, so each can be run with the mouse too.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/BaseSystem.h"

namespace R37
{
class GeneralCheatSystem : public BaseSystem
{
public:
    struct Cheat
    {
        std::string name;       // the button label
        uint8_t virtualKey = 0; // pressed with Ctrl
        std::function<void()> action;
    };

    GeneralCheatSystem();
    ~GeneralCheatSystem() override;

    void Update(float dt) override;
    void DrawImGui() override;

    void AddCheat(uint8_t virtualKey, std::function<void()> action, const std::string& cheatName);

    std::vector<Cheat> cheats; // registration order; never shrinks
};
}
