/*
 * Reads a whole file into a string or a byte vector, but only when it is a regular file no larger
 * than the caller's limit. Both public overloads forward to ReadInto. ReadInto opens the file
 * without blocking and leaves the checks and the reading to ReadOpened, then closes the descriptor
 * and empties the output on any result but Done. A bad_alloc thrown while reading becomes
 * OutOfMemory instead of leaving the function.
 */
#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace R37::Platform
{
namespace
{
template <typename Bytes>
FileRead ReadOpened(int fd, size_t maxBytes, Bytes& contents)
{
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
        return FileRead::Unreadable;
    // The size is checked before reserve, so a file claiming a huge size costs no allocation.
    if (status.st_size < 0 || static_cast<unsigned long long>(status.st_size) > maxBytes)
        return FileRead::TooLarge;
    contents.reserve(static_cast<size_t>(status.st_size));
    char buffer[65536];
    for (;;)
    {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return FileRead::Unreadable;
        if (got == 0)
            return FileRead::Done;
        // The file may have grown since it was looked at.
        if (static_cast<size_t>(got) > maxBytes - contents.size())
            return FileRead::TooLarge;
        contents.insert(contents.end(), buffer, buffer + got);
    }
}

template <typename Bytes>
FileRead ReadInto(const std::string& path, size_t maxBytes, Bytes& contents)
{
    contents.clear();
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return FileRead::Unreadable;
    // This starts as OutOfMemory so that a bad_alloc from reserve or insert leaves exactly this
    // result.
    FileRead result = FileRead::OutOfMemory;
    try
    {
        result = ReadOpened(fd, maxBytes, contents);
    }
    catch (const std::bad_alloc&)
    {
    }
    ::close(fd);
    if (result != FileRead::Done)
        Bytes().swap(contents);
    return result;
}
}

FileRead ReadRegularFile(const std::string& path, size_t maxBytes, std::string& contents)
{
    return ReadInto(path, maxBytes, contents);
}

FileRead ReadRegularFile(const std::string& path, size_t maxBytes, std::vector<unsigned char>& contents)
{
    return ReadInto(path, maxBytes, contents);
}
}
