// The behaviours that change a sprite's picture, with sprite sources loaded on the GPU of a real window.
#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <stb_image_write.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/EventSystem.h"
#include "engine/GenericEvent.h"
#include "engine/Object.h"
#include "engine/Transform.h"
#include "engine/graphics/SpriteSource.h"
#include "engine/graphics/UISprite.h"
#include "gameplay/EmoteSwap.h"
#include "gameplay/OnEventSwapSprite.h"
#include "gameplay/SaveSystem.h"
#include "tests/gameplay/BehaviorWorld.h"
#include "tests/graphics/GpuFixture.h"
#include "tests/support/LogCapture.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::ReadJson;

namespace
{
// Adds an event system, a sprite library and a save system to the engine for each test and removes
// them again afterwards.
class SpriteSwapTest : public R37::Testing::GpuFixture
{
protected:
    void SetUp() override
    {
        GpuFixture::SetUp();
        // When the GPU fixture skipped or failed, no systems are added, and TearDown finds nothing
        // to remove.
        if (IsSkipped() || HasFatalFailure())
            return;
        events = Add(new EventSystem());
        sprites = Add(new AssetLibrarySystem<const SpriteSource>());
        saves = Add(new SaveSystem());
        // Relative paths, so the save files go to the working directory the fixture runs in.
        saves->gameSavePath = "GameSave.json"; // in the fixture's working directory
        saves->settingsSavePath = "SettingsSave.json";
        std::filesystem::create_directories("Assets/Sprites");
        // Sixteen bytes of white RGBA, one 2 × 2 image shared by both faces.
        const unsigned char white[4 * 4] = {255, 255, 255, 255, 255, 255, 255, 255,
                                            255, 255, 255, 255, 255, 255, 255, 255};
        for (const char* face : {"Smile.png", "Frown.png"})
            stbi_write_png((std::string("Assets/Sprites/") + face).c_str(), 2, 2, 4, white, 8);
        LogCapture quiet; // the sheets have no sidecar
        smile = sprites->GetAsset("Smile.png");
        frown = sprites->GetAsset("Frown.png");
        // Both sheets must load; the tests compare sprite sources against these two pointers.
        ASSERT_TRUE(smile && frown);
    }

    void TearDown() override
    {
        // Objects go first, so they can drop their event listeners while the event system still
        // exists.
        objects.clear(); // their listeners go while the event system is still there
        EngineCore& engine = EngineCore::GetInstance();
        // Systems are taken down in reverse order of adding: each is exited, removed from the
        // engine's list and deleted.
        for (auto system = added.rbegin(); system != added.rend(); ++system)
        {
            (*system)->Exit();
            engine.systems.erase(std::remove(engine.systems.begin(), engine.systems.end(), *system),
                                 engine.systems.end());
            delete *system;
        }
        GpuFixture::TearDown();
    }

    template <typename T>
    T* Add(T* system)
    {
        // Recorded before registration, so TearDown knows which systems this fixture added.
        added.push_back(system);
        return EngineCore::GetInstance().AddSystem(system);
    }

    void Remember(const std::vector<std::string>& remembered)
    {
        // Writes a game save that lists the remembered events, then loads it, so a save-system
        // lookup of those names succeeds.
        std::ofstream("GameSave.json") << nlohmann::json{{"Events", remembered}}.dump();
        saves->LoadGame();
    }

    // A started object showing `shown`, with the behaviour after its sprite.
    Sprite* Start(BaseComponent* behaviour, const SpriteSource* shown, Sprite* sprite = new Sprite())
    {
        objects.push_back(std::make_unique<Object>("Face"));
        Object& object = *objects.back();
        object.AddComponent(new Transform());
        sprite->spriteSource = shown;
        object.AddComponent(sprite);
        object.AddComponent(behaviour);
        object.Initialize();
        return sprite;
    }

    void Send(const std::string& eventName)
    {
        GenericEvent event(eventName);
        // The event lives on the stack; tests read its effects right after Send, within the
        // delivery.
        events->Send(&event);
    }

    std::vector<BaseSystem*> added;
    EventSystem* events = nullptr;
    AssetLibrarySystem<const SpriteSource>* sprites = nullptr;
    SaveSystem* saves = nullptr;
    const SpriteSource* smile = nullptr;
    const SpriteSource* frown = nullptr;
    std::vector<std::unique_ptr<Object>> objects;
};
}

TEST_F(SpriteSwapTest, EmoteSwapShowsTheLastMatchingEmoteAtOnceEvenWhileDisabled)
{
    auto* emotes = new EmoteSwap();
    ReadJson(*emotes, R"({"Emotes": [{"Sprite Name": "Smile.png", "Key": "Happy"},
                                     {"Sprite Name": "Smile.png", "Key": "Sad"},
                                     {"Sprite Name": "Frown.png", "Key": "Sad"},
                                     {"Sprite Name": "Nowhere.png", "Key": "Lost"}]})");
    // Disabled on purpose: emote swapping must still act.
    emotes->enabled = false;
    Sprite* sprite = Start(emotes, frown, new UISprite());

    // A different case, a trailing space or another word matches no key.
    for (const char* other : {"happy", "Happy ", "Glad"})
        Send(other);
    EXPECT_EQ(sprite->spriteSource, frown);
    Send("Happy");
    EXPECT_EQ(sprite->spriteSource, smile) << "inside the delivery, also while disabled";
    // "Sad" has two emotes; the later one, Frown, is the one left showing.
    Send("Sad");
    EXPECT_EQ(sprite->spriteSource, frown) << "the last emote with the key stays";
    {
        LogCapture quiet; // the texture that is not there
        // Nowhere.png does not exist, so the lookup yields no source.
        Send("Lost");
    }
    EXPECT_EQ(sprite->spriteSource, nullptr) << "a name that loads nothing leaves no source";

    // Read appends: a second block adds to the first.
    ReadJson(*emotes, R"({"Emotes": [{"Key": "Happy"}]})");
    ASSERT_EQ(emotes->emotes.size(), 5u);
    EXPECT_EQ(emotes->emotes.back().spriteName, "NULL_SPRITE_NAME");
}

TEST_F(SpriteSwapTest, SwapSpriteWaitsForItsDelayAndRestoresOnlyWithTheSaveSystemFlag)
{
    struct Case
    {
        bool saveSystem;
        bool remembered;
        bool startsSwapped;
    };
    // The sprite starts swapped only when the flag is set and the event was remembered in the
    // save.
    const Case cases[] = {
        {false, false, false},
        {false, true, false}, // remembered, but not asked to restore
        {true, false, false},
        {true, true, true},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(::testing::Message() << "save system " << test.saveSystem << ", remembered " << test.remembered);
        Remember(test.remembered ? std::vector<std::string>{"Bloom"} : std::vector<std::string>{});
        auto* swap = new OnEventSwapSprite();
        ReadJson(*swap, R"({"Key": "Bloom", "Delay": 0.5, "Sprite": "Smile.png"})");
        // Set after the read, so the flag comes from the case, not from the JSON.
        swap->saveSystem = test.saveSystem;
        Sprite* sprite = Start(swap, frown);
        Object& object = *objects.back();
        EXPECT_EQ(sprite->spriteSource, test.startsSwapped ? smile : frown);

        // Resetting to Frown makes the event-driven swap visible, even when the start already
        // swapped.
        sprite->spriteSource = frown;
        Send("Bloom");
        // Two 0.25 s updates make 0.5 s, equal to the delay, which is not enough.
        object.Update(0.25f);
        object.Update(0.25f);
        EXPECT_EQ(sprite->spriteSource, frown) << "0.5 s is not above the delay";
        // 0.625 s is above the delay, so the swap happens and the behaviour disarms.
        object.Update(0.125f);
        EXPECT_EQ(sprite->spriteSource, smile);
        EXPECT_FALSE(swap->armed);
    }
}
