// MenuSpawner: puts the right front-end menu into its scene, by whether a game save is present ("Save
// Menu", e.g. one offering to continue) or not ("No Save Menu"), then removes its own object: it lives
// for one Initialize.
#pragma once

#include <string>

#include "engine/BaseComponent.h"

namespace R37
{
class MenuSpawner : public BaseBehavior
{
public:
    MenuSpawner();
    ~MenuSpawner() override;

    BaseComponent* Clone() const override { return new MenuSpawner(*this); }
    void Read(Stream& stream) override;  // "Save Menu", "No Save Menu"
    void Write(Stream& stream) override; // the same
    // Spawns into the manager owning its object; a menu that cannot be built adds nothing (the factory
    // logs it), and the object is destroyed either way.
    void Initialize() override;

    std::string saveMenu;   // archetype name
    std::string noSaveMenu; // archetype name
};
}
