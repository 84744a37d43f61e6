#include "platform/AtomicFile.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace R37::Platform
{
namespace
{
bool WriteAll(int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        ssize_t written = ::write(fd, data, size);
        if (written < 0)
        {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

std::string FolderOf(const std::string& path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself survive a power cut; a folder that cannot be synced is no failure of the write.
void SyncFolder(const std::string& folder)
{
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
}

bool ReplaceFileAtomically(const std::string& path, const std::string& text)
{
    // Same folder as the target, so the rename never crosses file systems; a unique name, so two
    // writers never share a temporary file.
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return false;

    bool stored = WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
    stored = (::close(fd) == 0) && stored;
    if (!stored || std::rename(temporary.data(), path.c_str()) != 0)
    {
        ::unlink(temporary.data());
        return false;
    }
    SyncFolder(FolderOf(path));
    return true;
}
}
