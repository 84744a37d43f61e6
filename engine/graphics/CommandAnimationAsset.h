// CommandAnimationAsset: a small timeline loaded from "./Data/Animations/<name>.json". At given times its
// commands retarget an object's position, rotation, scale, alpha or colour, switch its sprite frame, or
// play an effect combo; CommandAnimator plays it. Elements of "Commands" are commands, or includes of
// another animation ({"Animation": name, "Time": start}) whose commands are copied in, shifted.
// Immutable once loaded; owned by its asset library.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/BaseAsset.h"
#include "engine/graphics/EffectCombo.h"
#include "engine/MathTypes.h"

namespace R37
{
// Numbered as the editor and saved content number them.
enum class CommandType : int32_t
{
    Position = 0,
    Rotation = 1,
    Scale = 2,
    Alpha = 3,
    Color = 4,
    SpriteIndex = 5,
    EffectCombo = 6,
    None = 7 // a time marker: ends a movement without doing anything
};

// One entry of a timeline, 28 bytes.
struct AnimationCommand
{
    CommandType type = CommandType::None;
    float time = 0.0f;      // seconds from the start of the animation
    float lerpScale = 1.0f; // each update covers dt * lerpScale of the channel's remaining distance
    // Position: x, y as an offset from the base position; Rotation: x degrees; Scale: x, y; Alpha: x;
    // Color: red, green, blue, alpha; SpriteIndex: x, truncated towards zero.
    Vec4 value;
    EffectCombo combo{"Effect Combo", nullptr}; // played by the animator for an Effect Combo command
};

class CommandAnimationAsset : public BaseAsset
{
public:
    explicit CommandAnimationAsset(const std::string& name) : BaseAsset(name) {}
    ~CommandAnimationAsset() override;

    // The file's timeline sorted by time; null when the file cannot be opened (Stream reports it) or the
    // animation includes itself.
    static CommandAnimationAsset* LoadAsset(const std::string& name);
    // "Position" ... "Effect Combo"; "NULL" and "" are None; any other text is None with a warning.
    static CommandType ParseCommandType(const std::string& text);

    std::vector<AnimationCommand> commands; // ascending time; equal times keep their file order
};
}
