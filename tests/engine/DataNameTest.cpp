// Every name data joins into a path is held to its folder with one check and one kind of log line, and
// every data file is opened so that a FIFO or a device named by data cannot block the game.
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/DataName.h"
#include "engine/Stream.h"
#include "engine/audio/WwiseAudio.h"
#include "engine/graphics/CommandAnimationAsset.h"
#include "engine/graphics/Font.h"
#include "engine/graphics/Mesh.h"
#include "engine/graphics/SpriteSource.h"
#include "gameplay/GroundType.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempFolder.h"

using namespace R37;
using R37::Testing::LogCapture;
using R37::Testing::TempFolder;
using R37::Testing::WorkingDirectory;

namespace
{
// Tries to load name as one kind of data; true when something was loaded.
struct Loader
{
    const char* what;
    std::string refusal; // the log line's start, the name follows in quotes
    bool (*load)(const std::string& name);
};

const Loader kLoaders[] = {
    {"sprite source", "[SpriteSource] Refused sprite source name outside \"Assets/Sprites/\": ",
     [](const std::string& name) {
         SpriteSource* source = SpriteSource::LoadAsset(name);
         delete source;
         return source != nullptr;
     }},
    {"mesh", "[Mesh] Refused mesh name outside \"Data/Meshes/\": ",
     [](const std::string& name) {
         Mesh* mesh = Mesh::LoadAsset(name);
         delete mesh;
         return mesh != nullptr;
     }},
    {"font", "[Font] Refused font name outside \"Assets/Fonts/\": ",
     [](const std::string& name) {
         Font* font = Font::LoadAsset(name);
         bool loaded = font && font->font;
         delete font;
         return loaded;
     }},
    {"animation", "[CommandAnimationAsset] Refused animation name outside \"./Data/Animations/\": ",
     [](const std::string& name) {
         CommandAnimationAsset* animation = CommandAnimationAsset::LoadAsset(name);
         delete animation;
         return animation != nullptr;
     }},
    {"ground types", "[GroundType] Refused ground type information name outside \"the working directory\": ",
     [](const std::string& name) {
         GroundType ground;
         Stream block;
         block.Write("Ground Type Info", name);
         ground.Read(block);
         ground.LoadGroundTypeInfo();
         return false;
     }},
    {"bank information", "[WwiseAudio] Refused sound bank information name outside \"Assets/Banks/\": ",
     [](const std::string& name) {
         WwiseAudio audio;
         Stream block;
         block.Write("Soundbank Info", name);
         audio.Read(block);
         if (!IsSafeDataName(name))
         {
             EXPECT_EQ(audio.bankInfoPath, "Assets/Banks/.json") << "a refused name reads as none";
         }
         return false;
     }},
};
}

TEST(DataNameTest, NamesThatLeaveTheirFolderAreRefusedBeforeAnythingOpens)
{
    TempFolder folder;
    WorkingDirectory inFolder(folder.path);
    for (const Loader& loader : kLoaders)
        for (const std::string& name : {std::string("../../../../../../etc/passwd"), std::string("/etc/passwd"),
                                        std::string("Sub/../../Outside"), std::string("..\\Outside")})
        {
            LogCapture log(TraceWarning);
            EXPECT_FALSE(loader.load(name)) << loader.what << " " << name;
            EXPECT_EQ(log.Text(), loader.refusal + "\"" + name + "\"\n") << loader.what;
        }
}

// A FIFO where a data file should be: opening it for reading would wait for a writer for ever.
TEST(DataNameTest, AFifoOrAFolderNamedByDataIsNotAFileAndNeverBlocks)
{
    TempFolder folder;
    WorkingDirectory inFolder(folder.path);
    folder.Write("Data/Meshes/keep", "");
    folder.Write("Data/Animations/keep", "");
    folder.Write("Assets/Fonts/keep", "");
    ASSERT_EQ(mkfifo("Data/Meshes/Pipe.json", 0600), 0);
    ASSERT_EQ(mkfifo("Data/Animations/Pipe.json", 0600), 0);
    ASSERT_EQ(mkfifo("Assets/Fonts/Pipe.spritefont", 0600), 0);
    ASSERT_EQ(mkfifo("Pipe.json", 0600), 0);
    std::filesystem::create_directory("Folder.json");

    LogCapture log(TraceWarning);
    EXPECT_FALSE(Stream("Pipe.json").IsValid());
    EXPECT_FALSE(Stream("Folder.json").IsValid());
    EXPECT_FALSE(Stream("/dev/zero").IsValid()) << "a device is never read";
    for (const Loader& loader : kLoaders)
        EXPECT_FALSE(loader.load("Pipe" + std::string(loader.what == std::string("ground types") ? ".json" : "")))
            << loader.what;
    EXPECT_NE(log.Text().find("[Stream] Failed to open \"Pipe.json\".\n"), std::string::npos) << log.Text();
}
