#include "platform/LogFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace R37::Platform
{
LogFile::~LogFile()
{
    Close();
}

LogFile::OpenResult LogFile::Open(const std::string& path)
{
    Close();
    // No O_TRUNC: what is there is looked at before anything of it changes. O_NONBLOCK: a FIFO without
    // a reader fails at once instead of waiting.
    int opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (opened < 0)
        return errno == ELOOP || errno == ENXIO || errno == EISDIR ? OpenResult::Refused : OpenResult::Missing;
    struct stat status = {};
    if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode) || ::ftruncate(opened, 0) != 0)
    {
        ::close(opened);
        return OpenResult::Refused;
    }
    fd = opened;
    return OpenResult::Opened;
}

void LogFile::Close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

void LogFile::Write(const std::string& piece)
{
    const char* next = piece.data();
    size_t left = piece.size();
    while (fd >= 0 && left > 0)
    {
        ssize_t written = ::write(fd, next, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        next += written;
        left -= static_cast<size_t>(written);
    }
}
}
