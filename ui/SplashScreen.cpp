/*
 * SplashScreen plays a list of cards read from "Splash Screens". Initialize caches the object's
 * Sprite and UIText and shows the first card. Each Update counts phaseTimer down and walks the
 * current card through fade-in, display and fade-out, zeroing each duration as its phase ends, so
 * the first nonzero duration names the current phase. ShowEntry loads a card's image, scale and
 * text and arms the fade-in timer, and ApplyAlpha pushes alpha into the sprite and the text color.
 * After the last fade-out, or while a skip input is held, SceneSystem is asked for nextScene.
 */
#include "ui/SplashScreen.h"

#include "engine/ControllerInputSystem.h"
#include "engine/EngineCore.h"
#include "engine/InputSystem.h"
#include "engine/Object.h"
#include "engine/SceneSystem.h"
#include "engine/Stream.h"
#include "engine/Transform.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/UIText.h"
#include "gameplay/DataLookups.h"

namespace R37
{
namespace
{
// Desktop virtual-key codes of the skip keys.
constexpr int KeySpace = 0x20;
constexpr int KeyReturn = 0x0D;
constexpr int KeyEscape = 0x1B;

// The pad's START or A counts only while a pad is connected; the keyboard is checked either way.
bool SkipHeld()
{
    EngineCore& engine = EngineCore::GetInstance();
    ControllerInputSystem* pad = engine.GetSystem<ControllerInputSystem>();
    if (pad && pad->isConnected &&
        (pad->buttons[static_cast<int>(GamepadButton::Start)] || pad->buttons[static_cast<int>(GamepadButton::A)]))
        return true;
    InputSystem* input = engine.GetSystem<InputSystem>();
    return input && (input->IsKeyDown(KeySpace) || input->IsKeyDown(KeyReturn) || input->IsKeyDown(KeyEscape));
}
}

SplashScreen::SplashScreen() : BaseBehavior("SplashScreen") {}

SplashScreen::~SplashScreen() = default;

void SplashScreen::Read(Stream& stream)
{
    Stream list;
    if (ReadArray(stream, "Splash Screens", list))
        for (Stream& element : list)
        {
            Entry entry;
            element.Read("Image Name", entry.imageName);
            element.Read("Fade In Duration", entry.fadeInDuration);
            element.Read("Display Duration", entry.displayDuration);
            element.Read("Fade Out Duration", entry.fadeOutDuration);
            element.Read("Image Scale", entry.imageScale);
            element.Read("Text", entry.text);
            element.Read("Text Color", entry.textColor);
            entries.push_back(entry);
        }
    stream.Read("Next Scene", nextScene);
}

void SplashScreen::Initialize()
{
    Object* object = GetOwner();
    sprite = object ? object->GetComponent<Sprite>() : nullptr;
    uiText = object ? object->GetComponent<UIText>() : nullptr;
    currentEntry = 0;
    alpha = 0.0f;
    if (entries.empty())
        return;
    ShowEntry(entries[0]);
    // Only the first card is hidden here. Each later card is hidden by the ApplyAlpha call made
    // when the previous card ends.
    if (sprite && entries[0].imageName != "NULLSPRITE")
        sprite->alpha = 0.0f;
}

void SplashScreen::ShowEntry(Entry& entry)
{
    if (sprite && entry.imageName != "NULLSPRITE")
        sprite->spriteSource = LookUpAsset<SpriteSource>(entry.imageName);
    Object* object = GetOwner();
    if (Transform* transform = object ? object->GetComponent<Transform>() : nullptr)
    {
        transform->scale = entry.imageScale;
        transform->isDirty = true;
    }
    if (uiText && entry.text != "NULLTEXT")
    {
        uiText->text = entry.text;
        // The text starts fully transparent, and the entry's own color keeps that alpha because
        // ApplyAlpha also writes into it.
        entry.textColor.a = 0.0f;
        uiText->color = entry.textColor;
    }
    // phaseTimer comes from fadeInDuration, so with a zero fade-in it is already at or below 0
    // after the next decrement.
    phaseTimer = entry.fadeInDuration;
}

void SplashScreen::ApplyAlpha(Entry& entry)
{
    if (sprite && entry.imageName != "NULLSPRITE")
        sprite->alpha = alpha;
    if (uiText && entry.text != "NULLTEXT")
    {
        entry.textColor.a = alpha;
        uiText->color = entry.textColor;
    }
}

void SplashScreen::ChangeToNextScene()
{
    if (SceneSystem* scenes = EngineCore::GetInstance().GetSystem<SceneSystem>())
        scenes->ChangeScene(nextScene);
}

void SplashScreen::Update(float dt)
{
    phaseTimer -= dt;

    if (SkipHeld())
        ChangeToNextScene();

    if (entries.empty())
    {
        if (!emptyChangeRequested)
            ChangeToNextScene();
        emptyChangeRequested = true;
        return;
    }
    // Read before an advance, so the fade-out's end applies to the card that ended.
    Entry& entry = entries[static_cast<size_t>(currentEntry)];
    if (entry.fadeInDuration != 0.0f)
    {
        // Example: a fade-in of 0.5 s at dt 0.1 adds 0.2 per update. When phaseTimer reaches 0,
        // alpha is forced to 1 and the display countdown starts.
        if (phaseTimer > 0.0f)
            alpha += dt / entry.fadeInDuration;
        else
        {
            entry.fadeInDuration = 0.0f;
            alpha = 1.0f;
            phaseTimer = entry.displayDuration;
        }
        ApplyAlpha(entry);
    }
    else if (entry.displayDuration != 0.0f)
    {
        // Nothing is reapplied during the display phase; alpha stays where the fade-in left it.
        if (phaseTimer <= 0.0f)
        {
            entry.displayDuration = 0.0f;
            phaseTimer = entry.fadeOutDuration;
        }
    }
    else if (entry.fadeOutDuration != 0.0f)
    {
        if (phaseTimer > 0.0f)
        {
            alpha -= dt / entry.fadeOutDuration;
            ApplyAlpha(entry);
        }
        else
        {
            entry.fadeOutDuration = 0.0f;
            alpha = 0.0f;
            ApplyAlpha(entry);
            // On the last card all three durations are now 0, so later updates match no branch and
            // request nothing more.
            if (static_cast<size_t>(currentEntry) + 1 >= entries.size())
                ChangeToNextScene();
            else
            {
                ++currentEntry;
                Entry& next = entries[static_cast<size_t>(currentEntry)];
                ShowEntry(next);
                ApplyAlpha(next); // a new image starts hidden, whatever the last card showed
            }
        }
    }
}
}
