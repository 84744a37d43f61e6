/*
 * ToggleButton reads its four look sprites under the keys its subclass passes in and keeps isOn in
 * step with the subclass's ReadSetting. It copies the looks for the current state into the
 * object's BaseButton. An interaction only arms delayTimer, and FlipSetting runs when
 * CountDownButtonDelay reports the delay is over. Each subclass reads and flips one value held by
 * another engine system, looked up through EngineCore on every call, so no reference to that
 * system is kept.
 */
#include "ui/ToggleButtons.h"

#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/Object.h"
#include "engine/PlatformSystem.h"
#include "engine/Stream.h"
#include "engine/audio/WwiseAudio.h"
#include "engine/graphics/GraphicsSystem.h"
#include "ui/BaseButton.h"
#include "ui/MasterVolume.h"

namespace R37
{
namespace
{
// Returns the engine's system of type T, looked up again on each call, so settings are always read
// live.
template <typename T>
T* Find()
{
    return EngineCore::GetInstance().GetSystem<T>();
}

const char* const kAudioLooks[4] = {"Audio Sprite", "Selected Audio Sprite", "No Audio Sprite",
                                    "Selected No Audio Sprite"};
const char* const kFullscreenLooks[4] = {"Fullscreen Sprite", "Selected Fullscreen Sprite",
                                         "Not Fullscreen Sprite", "Selected Not Fullscreen Sprite"};
const char* const kMotionLooks[4] = {"Motion Sprite", "Selected Motion Sprite", "Not Motion Sprite",
                                     "Selected Not Motion Sprite"};
const char* const kVibrationLooks[4] = {"Vibration Sprite", "Selected Vibration Sprite", "Not Vibration Sprite",
                                        "Selected Not Vibration Sprite"};
}

ToggleButton::ToggleButton(const std::string& componentName, const char* const (&lookKeys_)[4])
    : BaseButtonEffect(componentName), lookKeys(lookKeys_)
{
}

ToggleButton::~ToggleButton() = default;

void ToggleButton::Read(Stream& stream)
{
    stream.Read("Delay", delay);
    ReadLook(stream, lookKeys[0], onSprite);
    ReadLook(stream, lookKeys[1], selectedOnSprite);
    ReadLook(stream, lookKeys[2], offSprite);
    ReadLook(stream, lookKeys[3], selectedOffSprite);
}

void ToggleButton::Write(Stream& stream)
{
    stream.Write("Delay", delay);
}

BaseButton* ToggleButton::GiveLooks()
{
    Object* object = GetOwner();
    BaseButton* button = object ? object->GetComponent<BaseButton>() : nullptr;
    if (!button)
        return nullptr;
    const SpriteSource* look = isOn ? onSprite : offSprite;
    const SpriteSource* selectedLook = isOn ? selectedOnSprite : selectedOffSprite;
    if (look)
        button->unselectSprite = look;
    if (selectedLook)
        button->selectSprite = selectedLook;
    return button;
}

void ToggleButton::Initialize()
{
    // isOn must be set first, because GiveLooks picks the pair of looks for that state.
    isOn = ReadSetting();
    GiveLooks();
}

void ToggleButton::OnInteract()
{
    // Each interaction restarts the countdown from delay.
    delayTimer = delay;
}

void ToggleButton::Update(float dt)
{
    const bool setting = ReadSetting();
    if (setting != isOn)
    {
        isOn = setting;
        // The look of the button's own state: a setting changed elsewhere while another item is selected
        // must not light this one up.
        if (BaseButton* button = GiveLooks())
        {
            // The button counts as selected when it is active or about to become so, and only then
            // is a selected look shown.
            const bool selected = button->isActive || button->selectPending;
            ShowLook(GetOwner(), selected ? (isOn ? selectedOnSprite : selectedOffSprite)
                                          : (isOn ? onSprite : offSprite));
        }
    }
    if (CountDownButtonDelay(delayTimer, dt))
        FlipSetting();
}

ToggleAudioButton::ToggleAudioButton() : ToggleButton("ToggleAudioButton", kAudioLooks) {}

bool ToggleAudioButton::ReadSetting() const
{
    // Any nonzero master volume counts as on.
    return ReadMasterVolume(Find<WwiseAudio>()) != 0.0f;
}

void ToggleAudioButton::FlipSetting()
{
    WwiseAudio* audio = Find<WwiseAudio>();
    // Example: a volume of 35 becomes 0, and 0 becomes 100.
    WriteMasterVolume(audio, ReadMasterVolume(audio) == 0.0f ? 100.0f : 0.0f);
}

ToggleFullscreenButton::ToggleFullscreenButton() : ToggleButton("ToggleFullscreenButton", kFullscreenLooks) {}

bool ToggleFullscreenButton::ReadSetting() const
{
    PlatformSystem* platform = Find<PlatformSystem>();
    return platform && platform->isFullscreen;
}

void ToggleFullscreenButton::FlipSetting()
{
    // The new state comes from the platform's current flag, not from isOn, so the flip always
    // starts from the real value.
    if (PlatformSystem* platform = Find<PlatformSystem>())
        platform->SetFullscreen(!platform->isFullscreen);
}

ToggleShaderMotionButton::ToggleShaderMotionButton() : ToggleButton("ToggleShaderMotionButton", kMotionLooks) {}

bool ToggleShaderMotionButton::ReadSetting() const
{
    GraphicsSystem* graphics = Find<GraphicsSystem>();
    return graphics && graphics->d3d.shaderMotion;
}

void ToggleShaderMotionButton::FlipSetting()
{
    if (GraphicsSystem* graphics = Find<GraphicsSystem>())
        graphics->d3d.shaderMotion = !graphics->d3d.shaderMotion;
}

ToggleVibrationButton::ToggleVibrationButton() : ToggleButton("ToggleVibrationButton", kVibrationLooks) {}

bool ToggleVibrationButton::ReadSetting() const
{
    ControllerInputSystem* controller = Find<ControllerInputSystem>();
    return controller && controller->vibrationEnabled;
}

void ToggleVibrationButton::FlipSetting()
{
    ControllerInputSystem* controller = Find<ControllerInputSystem>();
    if (!controller)
        return;
    controller->vibrationEnabled = !controller->vibrationEnabled;
    // A rumble already running would otherwise go on until its own countdown ends.
    if (!controller->vibrationEnabled)
        controller->SetMotorSpeeds(0, 0);
}
}
