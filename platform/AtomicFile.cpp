#include "platform/AtomicFile.h"

#include <cerrno>
#include <dirent.h>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include <vector>

namespace R37::Platform
{
namespace
{
const std::string kTemporarySuffix = ".tmp";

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
    // Same folder as the target, so the rename never crosses file systems. A name made up and created
    // exclusively at each write: whatever lies beside the target (a folder, a link, another writer's
    // temporary) cannot block the save or be written through. What a crash leaves is removed at start.
    std::string pattern = path + kTemporarySuffix + "-XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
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

void RemoveStaleTemporaries(const std::string& path)
{
    ::unlink((path + kTemporarySuffix).c_str()); // a folder of that name is not ours: unlink leaves it
    // The target's name, ".tmp-" and the six characters mkostemp filled in.
    const std::string folder = FolderOf(path);
    const std::string prefix = path.substr(path.find_last_of('/') + 1) + kTemporarySuffix + "-";
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing))
    {
        const std::string name = entry->d_name;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
            ::unlinkat(::dirfd(listing), name.c_str(), 0);
    }
    ::closedir(listing);
}
}
