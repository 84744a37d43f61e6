// RegularFile: reads a file that data named, but only a regular file, and only up to a size limit for
// its kind. A name that points at a FIFO would block the game in open() until some writer appears, and a
// device could be read for ever, so the file is opened without blocking and looked at before a byte is
// read; a file larger than its kind allows (a sparse file can claim terabytes) is refused before anything
// is allocated, and running out of memory while reading is a failed read, not an exception.
// POSIX only. Knows nothing of the engine.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace R37::Platform
{
// The largest file of each kind of outside data: far above anything the game ships, far below what
// would exhaust the memory once parsed or decoded.
constexpr size_t kMaxDataFileBytes = size_t(32) << 20;  // JSON: start-up, archetypes, scenes, meshes, ...
constexpr size_t kMaxSaveFileBytes = size_t(16) << 20;  // the game and settings saves
constexpr size_t kMaxImageFileBytes = size_t(64) << 20; // PNG sprite sheets
constexpr size_t kMaxFontFileBytes = size_t(64) << 20;  // sprite fonts (glyphs and an RGBA texture)
constexpr size_t kMaxSoundBankFileBytes = size_t(16) << 20;
constexpr size_t kMaxSoundClipFileBytes = size_t(256) << 20; // ten minutes of float WAV at 48 kHz stereo

enum class FileRead
{
    Done,
    Unreadable,  // missing, not a regular file, or a read failed
    TooLarge,    // over the limit given
    OutOfMemory
};

// The whole content of path, when it is a regular file of at most maxBytes; contents is left empty
// on any failure.
FileRead ReadRegularFile(const std::string& path, size_t maxBytes, std::string& contents);
FileRead ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& contents);
}
