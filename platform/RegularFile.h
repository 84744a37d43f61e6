// RegularFile: reads a file that data named, but only a regular file. A name that points at a FIFO
// would block the game in open() until some writer appears, and a device could be read for ever, so
// the file is opened without blocking and looked at before a byte is read.
// POSIX only. Knows nothing of the engine.
#pragma once

#include <string>
#include <vector>

namespace R37::Platform
{
// The whole content of path; false when it cannot be opened, is not a regular file, or a read fails.
bool ReadRegularFile(const std::string& path, std::string& contents);
bool ReadRegularFile(const std::string& path, std::vector<unsigned char>& contents);
}
