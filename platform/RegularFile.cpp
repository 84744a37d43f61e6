#include "platform/RegularFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace R37::Platform
{
namespace
{
template <typename Bytes>
bool ReadInto(const std::string& path, Bytes& contents)
{
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status = {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode))
    {
        ::close(fd);
        return false;
    }
    contents.clear();
    if (status.st_size > 0)
        contents.reserve(static_cast<size_t>(status.st_size));
    char buffer[65536];
    bool ok = true;
    for (;;)
    {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            ok = false;
        if (got <= 0)
            break;
        contents.insert(contents.end(), buffer, buffer + got);
    }
    ::close(fd);
    return ok;
}
}

bool ReadRegularFile(const std::string& path, std::string& contents)
{
    return ReadInto(path, contents);
}

bool ReadRegularFile(const std::string& path, std::vector<unsigned char>& contents)
{
    return ReadInto(path, contents);
}
}
