// The volume slider: grabbing it with its button, stepping the master volume with the arrows (held
// arrows repeat), letting go, and the knob and fill easing along the track.
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/Stream.h"
#include "tests/support/LogCapture.h"
#include "tests/ui/MenuWorld.h"
#include "ui/AudioSlider.h"
#include "ui/AudioSliderKnob.h"

using namespace R37;
using namespace R37::Testing;

namespace
{
constexpr float kTrackCentre = 10.0f;
constexpr float kTrackLength = 200.0f;
// With the centre at 10 and the length at 200, the track runs from -90 to 110.
constexpr float kTrackLeft = kTrackCentre - kTrackLength / 2;

class AudioSliderTest : public MenuWorld
{
protected:
    // Menu ─ Volume (button, slider) with Bar and Knob; a plain item "Other" above it.
    void Build(float volume, float lerpScale, bool withChildren = true)
    {
        audio->volume = volume;
        Object* menu = Make("Menu", nullptr);
        Item("Other", menu);
        slider = new AudioSlider();
        slider->lerpScale = lerpScale;
        button = Item("Volume", menu, {slider}, true);
        // Up from Volume moves the selection to Other. The first test relies on this once the
        // slider is let go.
        button->upButton = "Other";
        Object* volumeItem = button->GetOwner();
        if (withChildren)
        {
            Object* bar = Make("Bar", volumeItem);
            barTransform = bar->GetComponent<Transform>();
            // The bar's starting transform marks the track. The slider then reshapes this same
            // transform into the fill: at volume 0 its width and height offset both read 0.
            barTransform->translation = Vec2{kTrackCentre, 3.0f};
            barTransform->scale = Vec2{kTrackLength, 8.0f};
            knob = new AudioSliderKnob();
            knob->unselectSprite = &plain;
            knob->selectSprite = &lit;
            knob->grabSprite = &grabbed;
            knobObject = Make("Knob", volumeItem, {new Sprite(), knob});
            // The knob's height is set here and must survive. The slider moves only the knob's x.
            knobObject->GetComponent<Transform>()->translation.y = 5.0f;
        }
        Start(menu);
        Frame();
    }

    float KnobX() const { return knobObject->GetComponent<Transform>()->translation.x; }
    const SpriteSource* KnobShows() const { return knobObject->GetComponent<Sprite>()->spriteSource; }

    AudioSlider* slider = nullptr;
    BaseButton* button = nullptr;
    AudioSliderKnob* knob = nullptr;
    Object* knobObject = nullptr;
    Transform* barTransform = nullptr;
    // The plain and lit pictures come from MenuWorld. Only the grabbed one is local.
    SpriteSource grabbed{"Grabbed.png"};
};
}

TEST_F(AudioSliderTest, GrabbedSliderStepsTheVolumeWithinItsRange)
{
    Build(50.0f, 1.0f);
    // A press of use, then a frame with the key up, grabs the slider.
    Frame({kUse});
    Frame();
    ASSERT_TRUE(slider->isGrabbed);
    EXPECT_FALSE(button->isActive) << "the button stops reading input";
    EXPECT_EQ(KnobShows(), &grabbed);

    struct Step
    {
        float volumeBefore; // < 0: as it is
        std::vector<int> keys;
        int frames;
        float expected;
        const char* what;
    };
    // Each row holds its keys for `frames` frames and then checks the volume. A row with no keys
    // releases them, so the next row's press is a fresh one rather than a held repeat.
    const Step steps[] = {
        {-1, {kUp}, 1, 50, "up does not leave a grabbed slider"},
        {-1, {}, 1, 50, ""},
        {-1, {kRight}, 21, 54, "held 0.35 s: one step at the press, three more, 0.1 s apart"},
        {-1, {}, 1, 54, ""},
        {-1, {kLeft}, 1, 53, "a press"},
        {-1, {}, 1, 53, ""},
        {98.5f, {kRight}, 1, 99, "held within the top"},
        {-1, {}, 1, 99, ""},
        {0.0f, {kLeft}, 1, 0, "and the bottom"},
        {-1, {}, 1, 0, ""},
        {100.0f, {}, 1, 99, "above the top (the audio toggle's 100): cut while grabbed"},
    };
    for (const Step& step : steps)
    {
        if (step.volumeBefore >= 0)
            audio->volume = step.volumeBefore;
        for (int i = 0; i < step.frames; ++i)
            Frame(step.keys);
        EXPECT_FLOAT_EQ(audio->volume, step.expected) << step.what;
    }
    EXPECT_TRUE(slider->isGrabbed);

    // Letting go and a step in the same frame: both happen.
    Frame({kUse, kRight});
    EXPECT_FALSE(slider->isGrabbed);
    EXPECT_FLOAT_EQ(audio->volume, 99.0f); // 99 is the top
    EXPECT_EQ(KnobShows(), &lit);
    Frame();
    Frame({kLeft});
    EXPECT_FLOAT_EQ(audio->volume, 99.0f) << "released: the arrows no longer step";
    Frame();
    Frame({kUp});
    Frame();
    // After Up, the selection has moved on to Other, so the Volume button is no longer active and
    // the knob is back to its plain picture.
    EXPECT_TRUE(button->isActive == false && KnobShows() == &plain) << "selection moved on, knob unlit";
}

TEST_F(AudioSliderTest, KnobAndFillEaseAlongTheTrack)
{
    Build(0.0f, 1.0f);
    EXPECT_FLOAT_EQ(KnobX(), kTrackLeft);
    EXPECT_FLOAT_EQ(barTransform->scale.x, 0.0f);
    EXPECT_FLOAT_EQ(barTransform->translation.y, 0.0f) << "the fill sits on the track's line";
    EXPECT_FLOAT_EQ(knobObject->GetComponent<Transform>()->translation.y, 5.0f);

    // With "Lerp Scale" 1 the display closes about 63 % of the gap in a second.
    audio->volume = 99.0f;
    for (int i = 0; i < 60; ++i)
        Frame();
    // From 0 toward a full track (99, the top of the range), each 1/60 s frame closes 1/60 of the
    // gap. After 60 frames that is about 0.6352, which puts the knob near x 37.04 and gives a fill
    // 127.04 wide centred near -26.48.
    const float expected = 1.0f - std::pow(1.0f - 1.0f / 60.0f, 60.0f);
    EXPECT_NEAR(slider->fillFraction, expected, 1e-4f);
    EXPECT_NEAR(KnobX(), kTrackLeft + kTrackLength * expected, 1e-2f);
    EXPECT_NEAR(barTransform->scale.x, kTrackLength * expected, 1e-2f);
    EXPECT_NEAR(barTransform->translation.x, kTrackLeft + kTrackLength * expected / 2, 1e-2f);

    // A long frame overshoots the volume; the track holds the knob.
    audio->volume = 100.0f;
    // A single 3 s frame, with Lerp Scale 1, would carry the fill past the end. Instead it stops
    // at a fraction of 1, with the knob at 110.
    Frame({}, 3.0f);
    EXPECT_FLOAT_EQ(slider->fillFraction, 1.0f);
    EXPECT_FLOAT_EQ(KnobX(), kTrackLeft + kTrackLength);
}

TEST_F(AudioSliderTest, WithoutKnobOrBarItStillSetsTheVolume)
{
    // Warnings are captured from before Build, so the missing-child message raised while starting
    // is kept.
    LogCapture log(TraceWarning);
    Build(20.0f, 1.0f, false);
    EXPECT_NE(log.Text().find("[AudioSlider] No child \"Knob\""), std::string::npos);
    Frame({kUse});
    Frame();
    // After grabbing and releasing the use key, one right press steps 20 to 21 by the default
    // increment of 1.
    Frame({kRight});
    EXPECT_FLOAT_EQ(audio->volume, 21.0f);
}

TEST(AudioSliderDataTest, TypeByFirstLetterAndTheKeysItWrites)
{
    struct Case
    {
        const char* type;
        int expected; // from a slider of type 2
    };
    // Cases are matched on the first letter regardless of case: M gives 0 and s gives 1. Any other
    // letter, or the empty string, leaves the 2 set before reading.
    const Case cases[] = {{"Master", 0}, {"sfx", 1}, {"Ambience", 2}, {"music", 0}, {"Xylophone", 2}, {"", 2}};
    for (const Case& c : cases)
    {
        AudioSlider slider;
        slider.volumeType = 2;
        Stream stream;
        *stream.Json() = {{"Type", c.type}, {"Increment Amount", 5.0}, {"Delay", 0.25}, {"Lerp Scale", 3.0}};
        slider.Read(stream);
        EXPECT_EQ(slider.volumeType, c.expected) << c.type;
        EXPECT_FLOAT_EQ(slider.incrementAmount, 5.0f);
    }

    AudioSlider slider;
    slider.delay = 0.3f;
    slider.isGrabbed = true;
    slider.fillFraction = 0.5f;
    Stream written;
    slider.Write(written);
    // Only the three tuning keys are written. There is no Type key, and the grab and fill state
    // are not saved. The delay 0.3f, widened to double, prints as 0.30000001192092896.
    EXPECT_EQ(*written.Json(), nlohmann::json::parse(R"({"Increment Amount": 1.0, "Delay": 0.30000001192092896,
                                                         "Lerp Scale": 1.0})"));
    std::unique_ptr<AudioSlider> copy(static_cast<AudioSlider*>(slider.Clone()));
    EXPECT_FLOAT_EQ(copy->delay, 0.3f);
    EXPECT_TRUE(copy->isGrabbed);
    // A clone keeps the grab but starts its fill at 0.
    EXPECT_EQ(copy->fillFraction, 0.0f) << "the display starts over";
}
