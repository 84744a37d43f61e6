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
#include "engine/graphics/Mesh.h"
#include "engine/graphics/Sprite.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/OnEventSwapSprite.h"
#include "gameplay/PlayAudio.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WindowTesting.h"
#include "ui/ControllerConnectionSwapSprite.h"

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
        engine.AddSystem<AssetLibrarySystem<const Mesh>>();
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
        {"Sprite mesh", "\"Mesh\": \"%s\"",
         [](Stream& stream) {
             Sprite sprite;
             sprite.Read(stream);
             return sprite.mesh != nullptr;
         }},
        {"ControllerConnectionSwapSprite connected", "\"Connected Sprite\": \"%s\"",
         [](Stream& stream) {
             ControllerConnectionSwapSprite swap;
             swap.Read(stream);
             return swap.connectedSprite != nullptr;
         }},
        {"ControllerConnectionSwapSprite disconnected", "\"Disconnected Sprite\": \"%s\"",
         [](Stream& stream) {
             ControllerConnectionSwapSprite swap;
             swap.Read(stream);
             return swap.disconnectedSprite != nullptr;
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

namespace
{
// Writes a component holding `asset` under the field, reads the document into one holding `held`, and
// returns what the reader then holds.
template <typename C>
std::function<const SpriteSource*(Stream&, const SpriteSource*, const SpriteSource*)> RoundTrip(
    const SpriteSource* C::*field)
{
    return [field](Stream& document, const SpriteSource* asset, const SpriteSource* held) {
        C writer, reader;
        writer.*field = asset;
        writer.Write(document);
        reader.*field = held;
        reader.Read(document);
        return reader.*field;
    };
}
}

// A component written with no asset and read back into one that has an asset ends with none, quietly;
// one written with an asset stores the asset's name for its reader.
TEST_F(NullAssetNameTest, WritersStoreWhatTheirReadersRead)
{
    const SpriteSource sheet("Sheet.png");
    struct Case
    {
        const char* writer;
        const char* key;
        std::function<const SpriteSource*(Stream&, const SpriteSource*, const SpriteSource*)> roundTrip;
    } cases[] = {
        {"OnEventSwapSprite", "Sprite", RoundTrip(&OnEventSwapSprite::sprite)},
        {"ControllerConnectionSwapSprite", "Connected Sprite",
         RoundTrip(&ControllerConnectionSwapSprite::connectedSprite)},
        {"ControllerConnectionSwapSprite", "Disconnected Sprite",
         RoundTrip(&ControllerConnectionSwapSprite::disconnectedSprite)},
    };
    for (const Case& c : cases)
    {
        Stream none;
        LogCapture log(TraceInformation);
        EXPECT_EQ(c.roundTrip(none, nullptr, &sheet), nullptr) << c.writer << " " << c.key;
        EXPECT_EQ(log.Text(), "") << c.writer << " " << c.key;

        Stream named;
        c.roundTrip(named, &sheet, nullptr);
        std::string written;
        EXPECT_TRUE(named.Read(c.key, written)) << c.writer << " " << c.key;
        EXPECT_EQ(written, "Sheet.png") << c.writer << " " << c.key;
    }

    // The sprite writes "NULL" for a missing mesh, and reading that back opens no mesh file.
    Sprite writer;
    Stream document;
    writer.Write(document);
    Sprite reader;
    LogCapture log(TraceInformation);
    reader.Read(document);
    EXPECT_EQ(reader.mesh, nullptr);
    EXPECT_EQ(log.Text(), "");
}
