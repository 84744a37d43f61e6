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

LogFile::OpenResult LogFile::EmptyInPlace(const std::string& path)
{
    // A folder that lets the file be written but not removed: the last run's log is emptied where it is,
    // as long as it is still a regular file. O_NONBLOCK: a FIFO put there fails at once instead of waiting.
    int opened = ::open(path.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0)
        return errno == ELOOP || errno == ENXIO || errno == EISDIR ? OpenResult::Refused : OpenResult::Missing;
    struct stat status = {};
    if (::fstat(opened, &status) != 0 || !S_ISREG(status.st_mode) || ::ftruncate(opened, 0) != 0)
    {
        ::close(opened);
        return OpenResult::Refused;
    }
    return Adopt(opened);
}

LogFile::OpenResult LogFile::Open(const std::string& path)
{
    Close();
    // What is there is looked at before anything of it changes. A regular file is replaced by a new one,
    // not emptied: another name of it (a hard link, as snapshot backups make) keeps its contents.
    struct stat there = {};
    if (::lstat(path.c_str(), &there) == 0)
    {
        if (!S_ISREG(there.st_mode))
            return OpenResult::Refused;
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            return EmptyInPlace(path);
    }
    else if (errno != ENOENT)
    {
        return OpenResult::Missing;
    }
    // Exclusive: whatever took the name meanwhile (a link, a FIFO) is neither followed nor opened.
    int opened = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (opened < 0)
        return errno == EEXIST ? OpenResult::Refused : OpenResult::Missing;
    return Adopt(opened);
}

LogFile::OpenResult LogFile::Adopt(int opened)
{
    fd = opened;
    written = 0;
    atLineStart = true;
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
    // Room is always kept for the closing line and the line break that may precede it.
    const size_t reserved = closing.size() + 1;
    const size_t room = cap < reserved + written ? 0 : cap - reserved - written;
    if (fd >= 0 && piece.size() > room)
    {
        WriteAll(atLineStart ? closing : "\n" + closing);
        Close();
        return;
    }
    WriteAll(piece);
}

void LogFile::SetCap(size_t maxBytes, const std::string& closingLine)
{
    cap = maxBytes;
    closing = closingLine;
}

void LogFile::WriteAll(const std::string& text)
{
    const char* next = text.data();
    size_t left = text.size();
    while (fd >= 0 && left > 0)
    {
        ssize_t done = ::write(fd, next, left);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return;
        next += done;
        left -= static_cast<size_t>(done);
        written += static_cast<size_t>(done);
        atLineStart = next[-1] == '\n';
    }
}
}
