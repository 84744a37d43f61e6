/*
 * Maps action names to keyboard keys and gamepad buttons. Read turns each start-up entry into a
 * key or button binding. AddKeyAlias and AddButtonAlias upper-case the name and store it in a
 * multimap, and both queries walk every binding of one name through AnyBinding. AnyBinding checks
 * keys through InputSystem and buttons through ControllerInputSystem, returning at the first
 * binding that passes.
 */
#include "engine/AliasSystem.h"

#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/InputSystem.h"
#include "engine/Stream.h"
#include "platform/WindowMessages.h"

namespace R37
{
namespace
{
// One entry of the full-name table: the name as written in "Key" and what it binds to.
struct KeyName
{
    const char* name;
    bool isButton; // code is a GamepadButton index, else a virtual-key code
    int32_t code;
};

// The names "Key" may give in full; any other text binds its first character.
static const KeyName keyNames[] = {
    {"DPAD_UP",       true,  static_cast<int32_t>(GamepadButton::DpadUp)},
    {"DPAD_DOWN",     true,  static_cast<int32_t>(GamepadButton::DpadDown)},
    {"DPAD_LEFT",     true,  static_cast<int32_t>(GamepadButton::DpadLeft)},
    {"DPAD_RIGHT",    true,  static_cast<int32_t>(GamepadButton::DpadRight)},
    {"GAMEPAD_START", true,  static_cast<int32_t>(GamepadButton::Start)},
    {"GAMEPAD_A",     true,  static_cast<int32_t>(GamepadButton::A)},
    {"GAMEPAD_B",     true,  static_cast<int32_t>(GamepadButton::B)},
    {"GAMEPAD_X",     true,  static_cast<int32_t>(GamepadButton::X)},
    {"GAMEPAD_Y",     true,  static_cast<int32_t>(GamepadButton::Y)},
    {"ESCAPE",        false, Platform::VirtualKey::Escape},
    {"ARROW_LEFT",    false, Platform::VirtualKey::Left},
    {"ARROW_UP",      false, Platform::VirtualKey::Up},
    {"ARROW_RIGHT",   false, Platform::VirtualKey::Right},
    {"ARROW_DOWN",    false, Platform::VirtualKey::Down},
    {"TAB",           false, Platform::VirtualKey::Tab},
};

// ASCII only, whatever the locale: key codes of letters are their upper-case characters.
char Upper(char c)
{
    // Only a to z change, so "interact" becomes "INTERACT" and 'e' becomes 'E', code 69, while
    // digits and punctuation pass through.
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

std::string Upper(const std::string& text)
{
    std::string result = text;
    for (char& c : result)
        c = Upper(c);
    return result;
}
}

AliasSystem::AliasSystem() : BaseSystem("AliasSystem") {}

AliasSystem::~AliasSystem() = default;

void AliasSystem::Read(Stream& stream)
{
    Stream aliases;
    if (!stream.Read("Aliases", aliases))
        return;
    for (Stream& element : aliases)
    {
        std::string alias;
        std::string key;
        if (!element.Read("Alias", alias) || !element.Read("Key", key))
            continue;
        const KeyName* named = nullptr;
        // The match is exact and case-sensitive, so "escape" falls through and binds its first
        // character, 'e'.
        for (const KeyName& entry : keyNames)
            if (key == entry.name)
                named = &entry;
        if (named && named->isButton)
            AddButtonAlias(alias, named->code);
        else if (named)
            AddKeyAlias(alias, char(named->code));
        else
            AddKeyAlias(alias, key.empty() ? '\0' : key[0]); // code 0 is never down
    }
}

void AliasSystem::Exit()
{
    keyBindings.clear();
}

void AliasSystem::AddKeyAlias(const std::string& alias, char key)
{
    // emplace on a multimap always adds, so a repeated binding sits beside the first.
    keyBindings.emplace(Upper(alias), uint8_t(Upper(key)));
}

void AliasSystem::AddButtonAlias(const std::string& alias, int32_t button)
{
    buttonBindings.emplace(Upper(alias), button);
}

template <typename KeyTest, typename ButtonTest>
bool AliasSystem::AnyBinding(const std::string& alias, KeyTest keyTest, ButtonTest buttonTest) const
{
    EngineCore& engine = EngineCore::GetInstance();
    if (const InputSystem* input = engine.GetSystem<InputSystem>())
    {
        // equal_range yields every binding of the exact name; with none, first equals last and the
        // loop does not run.
        auto [first, last] = keyBindings.equal_range(alias);
        for (auto binding = first; binding != last; ++binding)
            if (keyTest(*input, binding->second))
                return true;
    }
    // A pad's last states stay behind when it is pulled out; they must not hold an action.
    const ControllerInputSystem* pad = engine.GetSystem<ControllerInputSystem>();
    if (pad && pad->isConnected)
    {
        auto [first, last] = buttonBindings.equal_range(alias);
        for (auto binding = first; binding != last; ++binding)
        {
            int32_t button = binding->second;
            // The range check keeps an out-of-range index from reaching the pad's button arrays.
            if (button >= 0 && button < GamepadButtonCount && buttonTest(*pad, button))
                return true;
        }
    }
    return false;
}

bool AliasSystem::IsAliasDown(const std::string& alias) const
{
    return AnyBinding(
        alias, [](const InputSystem& input, uint8_t key) { return input.IsKeyDown(key); },
        [](const ControllerInputSystem& pad, int32_t button) { return pad.buttons[button]; });
}

bool AliasSystem::IsAliasTriggered(const std::string& alias) const
{
    return AnyBinding(
        alias, [](const InputSystem& input, uint8_t key) { return input.IsKeyTriggered(key); },
        [](const ControllerInputSystem& pad, int32_t button) {
            // Only the press frame counts: a button down now and also down last frame reads false.
            return pad.buttons[button] && !pad.previousButtons[button];
        });
}
}
