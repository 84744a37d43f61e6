// SplashScreen: a sequence of cards, each an image and/or a line of text that fades in, stays and fades
// out, then the change to "Next Scene". All cards share the object's Transform, first Sprite (a UISprite
// is one) and first UIText. Holding Space, Return or Escape, or a pad's START or A, skips to the next
// scene at once.
//
// The durations of a card are consumed as it plays (a phase whose duration is 0 counts as done), so the
// sequence plays once per component. The display time only runs after a fade-in, and the fade is not
// clamped: a card without a fade-in goes straight to a fade-out below 0, and one without a fade-out stays
// until skipped.
#pragma once

#include <string>
#include <vector>

#include "engine/BaseComponent.h"
#include "engine/MathTypes.h"

namespace R37
{
class Sprite;
class UIText;

class SplashScreen : public BaseBehavior
{
public:
    struct Entry
    {
        std::string imageName = "NULLSPRITE"; // no image
        float fadeInDuration = 0.0f;          // seconds
        float displayDuration = 1.0f;
        float fadeOutDuration = 0.0f;
        Vec2 imageScale{1.0f, 1.0f};
        std::string text = "NULLTEXT";        // no text
        Color textColor{1.0f, 1.0f, 1.0f, 1.0f}; // its alpha follows the fade while the text shows
    };

    SplashScreen();
    ~SplashScreen() override;

    BaseComponent* Clone() const override { return new SplashScreen(*this); }
    // "Splash Screens" appended to the cards already read, then "Next Scene".
    void Read(Stream& stream) override;
    void Initialize() override; // shows the first card
    void Update(float dt) override;

    float phaseTimer = 0.0f;  // countdown of the current phase; decreased first in every update
    int currentEntry = 0;     // index into entries
    float alpha = 0.0f;       // current fade value
    Sprite* sprite = nullptr; // not owned; the object's first Sprite, may be null
    UIText* uiText = nullptr; // not owned; the object's first UIText, may be null
    std::string nextScene = "NULL_NEXT_SCENE";
    std::vector<Entry> entries;

private:
    void ShowEntry(Entry& entry);
    void ApplyAlpha(Entry& entry);
    void ChangeToNextScene();
    // With no card at all there is nothing to wait for: the next scene is asked for once.
    bool emptyChangeRequested = false;
};
}
