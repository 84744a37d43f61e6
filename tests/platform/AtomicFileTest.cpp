// The cleanup of save temporaries at start, beside other instances of the game: it removes only the
// regular files of the names the writer makes that no writer holds, and never follows a link.
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/AtomicFile.h"
#include "tests/support/TempFolder.h"

using namespace R37::Platform;
using R37::Testing::ReadFile;
using R37::Testing::TempFolder;

namespace
{
bool Present(const std::string& path)
{
    struct stat status = {};
    return ::lstat(path.c_str(), &status) == 0;
}
}

TEST(AtomicFile, TheCleanupRemovesOnlyRegularFilesOfTheGeneratedNames)
{
    TempFolder folder;
    const std::string save = folder.Write("GameSave.json", "{}");
    const std::string target = folder.Write("Elsewhere.txt", "keep me");
    enum Kind
    {
        File,
        Link,
        DanglingLink,
        Folder,
        Fifo
    };
    const struct
    {
        const char* name;
        Kind kind;
        bool removed;
    } cases[] = {
        {"GameSave.json.tmp-Ab12Cd", File, true},
        {"GameSave.json.tmp-000000", File, true},
        {"GameSave.json.tmp", File, true}, // the fixed name of an earlier version
        {"GameSave.json.tmp-my doc", File, false},
        {"GameSave.json.tmp-Ab12C", File, false},
        {"GameSave.json.tmp-Ab12Cde", File, false},
        {"GameSave.json.tmp-Ab_2Cd", File, false},
        {"GameSave.json.tmp-Ab.2Cd", File, false},
        {"GameSave.json.tmp-", File, false},
        {"Notes.json.tmp-Ab12Cd", File, false},
        {"OldGameSave.json.tmp-Ab12Cd", File, false},
        {"GameSave.json.tmp-L1nked", Link, false},
        {"GameSave.json.tmp-Dang1e", DanglingLink, false},
        {"GameSave.json.tmp-F0lder", Folder, false},
        {"GameSave.json.tmp-P1peAb", Fifo, false},
    };
    for (const auto& c : cases)
    {
        const std::string path = folder.path + "/" + c.name;
        switch (c.kind)
        {
        case File: folder.Write(c.name, "{\"cut sho"); break;
        case Link: ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << c.name; break;
        case DanglingLink: ASSERT_EQ(::symlink((folder.path + "/gone").c_str(), path.c_str()), 0) << c.name; break;
        case Folder: ASSERT_TRUE(std::filesystem::create_directory(path)) << c.name; break;
        case Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0) << c.name; break;
        }
    }

    RemoveStaleTemporaries(save);
    for (const auto& c : cases)
        EXPECT_EQ(Present(folder.path + "/" + c.name), !c.removed) << c.name;
    EXPECT_EQ(ReadFile(save), "{}");
    EXPECT_EQ(ReadFile(target), "keep me") << "a link's target is never touched";
}

// A writer holds its temporary under an exclusive lock until it has renamed it. Locks belong to an open
// file description, so a second opening here stands for a writer in another process.
TEST(AtomicFile, TheCleanupLeavesATemporaryAWriterHolds)
{
    TempFolder folder;
    const std::string save = folder.Write("GameSave.json", "{}");
    const std::string held = folder.Write("GameSave.json.tmp-Wr1tes", "{\"half");
    const std::string stale = folder.Write("GameSave.json.tmp-Crash1", "{\"cut");
    int writer = ::open(held.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    ASSERT_EQ(::flock(writer, LOCK_EX | LOCK_NB), 0);

    RemoveStaleTemporaries(save);
    EXPECT_TRUE(Present(held)) << "a running writer's temporary";
    EXPECT_FALSE(Present(stale)) << "what a crash left, in the same pass";

    ::close(writer); // the writer died without renaming: now it is stale
    RemoveStaleTemporaries(save);
    EXPECT_FALSE(Present(held));
}
