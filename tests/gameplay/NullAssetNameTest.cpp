// "NULL" is what the writers store for no asset. Reading it back must leave no asset and look nothing
// up: no failed open, no refusal of a sealed sound library.
#include <functional>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/AssetLibrarySystem.h"
#include "engine/EngineCore.h"
#include "engine/Stream.h"
#include "engine/audio/AudioAsset.h"
#include "engine/graphics/CommandAnimationAsset.h"
#include "engine/graphics/CommandAnimator.h"
#include "engine/graphics/EffectCombo.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/OnEventSwapSprite.h"
#include "gameplay/PlayAudio.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTesting.h"

using namespace R37;
using namespace R37::Testing;

namespace
{
class NullAssetNameTest : public testing::Test
{
protected:
    void SetUp() override
    {
        engine.AddSystem<AssetLibrarySystem<AudioAsset>>();
        engine.AddSystem<AssetLibrarySystem<const SpriteSource>>();
        engine.AddSystem<AssetLibrarySystem<const CommandAnimationAsset>>();
        sealedBefore = audioAssetsSealed;
        audioAssetsSealed = true; // as after the banks were read: a new name is refused with a log line
    }
    void TearDown() override
    {
        audioAssetsSealed = sealedBefore;
        ResetEngine();
    }

    EngineCore& engine = EngineCore::GetInstance();
    TempFolder folder;
    WorkingDirectory inFolder{folder.path};
    bool sealedBefore = false;
};
}

TEST_F(NullAssetNameTest, NullReadsAsNoAssetWithoutALookUp)
{
    struct Case
    {
        const char* reader;
        const char* key;
        // Reads the block and answers whether an asset was found.
        std::function<bool(Stream&)> read;
    } cases[] = {
        {"EffectCombo sound", "\"On Hit\": [{\"Sounds\": [{\"Sound Name\": \"%s\"}]}]",
         [](Stream& stream) {
             EffectCombo combo("On Hit", nullptr);
             combo.Read(stream);
             return combo.effects.at(0).sounds.at(0).sound != nullptr;
         }},
        {"EffectCombo animation", "\"On Hit\": [{\"Animation\": \"%s\"}]",
         [](Stream& stream) {
             EffectCombo combo("On Hit", nullptr);
             combo.Read(stream);
             return combo.effects.at(0).animation.animation != nullptr;
         }},
        {"CommandAnimator", "\"Animation\": \"%s\"",
         [](Stream& stream) {
             CommandAnimator animator;
             animator.Read(stream);
             return animator.animation != nullptr;
         }},
        {"PlayAudio", "\"Audio\": \"%s\"",
         [](Stream& stream) {
             PlayAudio player;
             player.Read(stream);
             return player.audio != nullptr;
         }},
        {"OnEventSwapSprite", "\"Sprite\": \"%s\"",
         [](Stream& stream) {
             OnEventSwapSprite swap;
             swap.Read(stream);
             return swap.sprite != nullptr;
         }},
    };
    for (const Case& c : cases)
    {
        for (const std::string name : {"NULL", "Missing"})
        {
            std::string block(c.key);
            block.replace(block.find("%s"), 2, name);
            Stream stream(folder.Write("block.json", "{" + block + "}"));
            LogCapture log(TraceInformation);
            EXPECT_FALSE(c.read(stream)) << c.reader << " " << name;
            if (name == "NULL")
                EXPECT_EQ(log.Text(), "") << c.reader;
            else
                EXPECT_NE(log.Text(), "") << c.reader << ": a name that is not there is still looked up";
        }
    }
}
