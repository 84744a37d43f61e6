#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "platform/RegularFile.h"
#include "platform/SoundFileIO.h"
#include "platform/SpriteFont.h"
#include "tests/support/TempFolder.h"

using namespace R37::Platform;
using R37::Testing::TempFolder;

// Only a regular file is read: a FIFO would block in open() until a writer came, a device could be
// read for ever, a folder is no file.
TEST(RegularFile, OnlyRegularFilesAreReadAndNothingBlocks)
{
    TempFolder folder;
    const std::string file = folder.Write("file.bin", std::string("a\0b", 3));
    const std::string empty = folder.Write("empty.bin", "");
    const std::string fifo = folder.path + "/pipe";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    std::string text = "old";
    EXPECT_TRUE(ReadRegularFile(file, text));
    EXPECT_EQ(text, std::string("a\0b", 3));
    EXPECT_TRUE(ReadRegularFile(empty, text));
    EXPECT_EQ(text, "");
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(ReadRegularFile(file, bytes));
    EXPECT_EQ(bytes.size(), 3u);
    for (const std::string& path : {fifo, folder.path, std::string("/dev/zero"), folder.path + "/missing"})
    {
        EXPECT_FALSE(ReadRegularFile(path, text)) << path;
        EXPECT_FALSE(ReadRegularFile(path, bytes)) << path;
    }

    // The platform's own readers go through it.
    EXPECT_THROW(SpriteFont font(fifo), std::exception);
    SoundFileIO io;
    io.AddBasePath(folder.path);
    EXPECT_FALSE(io.ReadFile("pipe", bytes));
    EXPECT_TRUE(io.ReadFile("file.bin", bytes));
}
