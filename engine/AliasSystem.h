// AliasSystem: named input actions ("UP", "INTERACT", "PAUSE"...) bound to any number of keys and pad
// buttons from the start-up file's "Aliases". Gameplay and menus ask whether an action is held or was
// pressed this frame; the answer is an OR over every binding, read from InputSystem's keys and, while a
// pad is connected, ControllerInputSystem's buttons. Action names are stored in upper case and queries
// match them exactly, so callers pass upper case. Bindings only add up; none is ever removed singly.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/BaseSystem.h"

namespace R37
{
class AliasSystem : public BaseSystem
{
public:
    AliasSystem();
    ~AliasSystem() override;

    // "Aliases": a list of {"Alias", "Key"}; a key name outside the pad and special-key names binds the
    // key of its first character, upper-cased. Elements missing either member are skipped.
    void Read(Stream& stream) override;
    void Exit() override;

    // Name and character are upper-cased; the character is the virtual-key code.
    void AddKeyAlias(const std::string& alias, char key);
    // Button is a GamepadButton index; one outside 0-13 never reads as down.
    void AddButtonAlias(const std::string& alias, int32_t button);

    bool IsAliasDown(const std::string& alias) const;
    // Down now and up in the previous frame, for any one binding.
    bool IsAliasTriggered(const std::string& alias) const;

    // Duplicates are kept: binding the same key twice is harmless.
    std::unordered_multimap<std::string, uint8_t> keyBindings;    // action -> virtual-key code
    std::unordered_multimap<std::string, int32_t> buttonBindings; // action -> GamepadButton index

private:
    template <typename KeyTest, typename ButtonTest>
    bool AnyBinding(const std::string& alias, KeyTest keyTest, ButtonTest buttonTest) const;
};
}
