#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/RegularFile.h"
#include "platform/SoundFileIO.h"
#include "platform/SpriteFont.h"
#include "platform/TextureLoader.h"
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

    const size_t limit = 1 << 20;
    std::string text = "old";
    EXPECT_EQ(ReadRegularFile(file, limit, text), FileRead::Done);
    EXPECT_EQ(text, std::string("a\0b", 3));
    EXPECT_EQ(ReadRegularFile(empty, limit, text), FileRead::Done);
    EXPECT_EQ(text, "");
    std::vector<unsigned char> bytes;
    EXPECT_EQ(ReadRegularFile(file, limit, bytes), FileRead::Done);
    EXPECT_EQ(bytes.size(), 3u);
    for (const std::string& path : {fifo, folder.path, std::string("/dev/zero"), folder.path + "/missing"})
    {
        EXPECT_EQ(ReadRegularFile(path, limit, text), FileRead::Unreadable) << path;
        EXPECT_EQ(ReadRegularFile(path, limit, bytes), FileRead::Unreadable) << path;
    }

    // The platform's own readers go through it.
    EXPECT_THROW(SpriteFont font(fifo), std::exception);
    SoundFileIO io;
    io.AddBasePath(folder.path);
    EXPECT_FALSE(io.ReadFile("pipe", limit, bytes));
    EXPECT_TRUE(io.ReadFile("file.bin", limit, bytes));
}

// A sparse file claims terabytes without taking the disk; reserving its size ran the memory out and the
// allocation failure escaped. Over its limit a file is refused before anything is allocated; at the limit
// it is read.
TEST(RegularFile, AFileOverItsLimitIsRefusedUnread)
{
    TempFolder folder;
    const std::string huge = folder.Write("huge.bin", "");
    ASSERT_EQ(::truncate(huge.c_str(), off_t(8) << 40), 0); // 8 TB
    const std::string exact = folder.Write("exact.bin", std::string(100, 'x'));

    std::string text = "old";
    EXPECT_EQ(ReadRegularFile(huge, 100, text), FileRead::TooLarge);
    EXPECT_EQ(text, "");
    std::vector<unsigned char> bytes(5);
    EXPECT_EQ(ReadRegularFile(huge, 100, bytes), FileRead::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadRegularFile(exact, 100, text), FileRead::Done);
    EXPECT_EQ(text.size(), 100u);
    EXPECT_EQ(ReadRegularFile(exact, 99, text), FileRead::TooLarge);

    // Each platform reader applies its kind's limit.
    EXPECT_THROW(SpriteFont font(huge), std::exception);
    DecodedImage image;
    std::string error;
    EXPECT_FALSE(DecodeImageFile(huge, image, error));
    EXPECT_EQ(error, "larger than " + std::to_string(kMaxImageFileBytes) + " bytes");
    SoundFileIO io;
    io.AddBasePath(folder.path);
    EXPECT_FALSE(io.ReadFile("huge.bin", kMaxSoundClipFileBytes, bytes));
}

// The size looked at before reading may be wrong by the time the bytes come, or wrong from the start: a
// file of /proc says 0 and holds kilobytes. The limit holds for what is read.
TEST(RegularFile, TheLimitHoldsForTheBytesReadWhateverTheSizeSaid)
{
    struct stat status = {};
    ASSERT_EQ(::stat("/proc/self/maps", &status), 0);
    ASSERT_EQ(status.st_size, 0) << "the size this file claims";

    std::string text = "old";
    EXPECT_EQ(ReadRegularFile("/proc/self/maps", 64, text), FileRead::TooLarge);
    EXPECT_TRUE(text.empty());
    std::vector<unsigned char> bytes(5);
    EXPECT_EQ(ReadRegularFile("/proc/self/maps", 64, bytes), FileRead::TooLarge);
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(ReadRegularFile("/proc/self/maps", 1 << 24, text), FileRead::Done);
    EXPECT_GT(text.size(), 64u);
}
