#include "platform/AtomicFile.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace R37::Platform
{
namespace
{
const std::string kTemporarySuffix = ".tmp";
// What follows ".tmp-" in a temporary's name: six of these, as mkostemp makes them too.
constexpr size_t kNameLength = 6;
const std::string kNameAlphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
// Fresh names tried before a write gives up; a taken name is a one in 56 billion event.
constexpr int kNameAttempts = 16;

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

bool Store(int fd, const std::string& text)
{
    return WriteAll(fd, text.data(), text.size()) && ::fsync(fd) == 0;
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

std::string GeneratedName(const std::string& path)
{
    unsigned char bytes[kNameLength] = {};
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes))
    {
        // No entropy yet (early at boot): any spread will do, since a taken name is only tried again.
        uint64_t mixed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                         (static_cast<uint64_t>(::getpid()) << 40);
        for (unsigned char& byte : bytes)
        {
            mixed = mixed * 6364136223846793005ull + 1442695040888963407ull;
            byte = static_cast<unsigned char>(mixed >> 56);
        }
    }
    std::string name = path + kTemporarySuffix + "-";
    for (unsigned char byte : bytes)
        name += kNameAlphabet[byte % kNameAlphabet.size()];
    return name;
}

bool IsGeneratedName(const std::string& name, const std::string& prefix)
{
    return name.size() == prefix.size() + kNameLength && name.compare(0, prefix.size(), prefix) == 0 &&
           name.find_first_not_of(kNameAlphabet, prefix.size()) == std::string::npos;
}

// Whether the name, looked at without following a link, is still the file that was opened.
bool NamesFile(int folder, const char* name, const struct stat& opened)
{
    struct stat named = {};
    return ::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
           named.st_ino == opened.st_ino;
}

// Where a file system has no locks, no cleanup can lock the temporary either, so it is safe unlocked.
// Only a lock another holds counts against the file.
bool LockedOrUnlockable(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0 || errno != EWOULDBLOCK;
}

// Gives a written unnamed file a fresh name beside the target; false when it cannot be linked (no /proc
// and no right to link by descriptor).
bool NameUnnamed(int fd, const std::string& path, std::string& name)
{
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        name = GeneratedName(path);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (::linkat(fd, "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)
            return true;
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// Where unnamed files are refused: a generated name created exclusively, locked at once. A cleanup may
// take the name in the instant before the lock; the name then no longer holds this file, and another is
// made.
int CreateNamed(const std::string& path, std::string& name)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt)
    {
        name = path + kTemporarySuffix + "-XXXXXX";
        int fd = ::mkostemp(name.data(), O_CLOEXEC);
        if (fd < 0)
            return -1;
        struct stat opened = {};
        if (LockedOrUnlockable(fd) && ::fstat(fd, &opened) == 0 && NamesFile(AT_FDCWD, name.c_str(), opened))
            return fd;
        ::close(fd);
    }
    return -1;
}

// The text in a temporary beside path, synced, named `name` and still locked; -1 when it could not be
// stored, and nothing is then left behind.
int WriteTemporary(const std::string& path, const std::string& text, std::string& name)
{
    // Unnamed first: nobody can see it while it is written, and a crash then leaves nothing at all.
    int fd = ::open(FolderOf(path).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd >= 0)
    {
        ::flock(fd, LOCK_EX); // no one else can reach it yet: at once, or refused by the file system
        const bool stored = Store(fd, text);
        if (stored && NameUnnamed(fd, path, name))
            return fd;
        ::close(fd);
        if (!stored)
            return -1;
    }
    fd = CreateNamed(path, name);
    if (fd < 0)
        return -1;
    if (Store(fd, text))
        return fd;
    ::unlink(name.c_str());
    ::close(fd);
    return -1;
}

// Removes a temporary a crash left: only a regular file, which no writer holds, under the name looked at.
void RemoveIfStale(int folder, const char* name)
{
    struct stat named = {};
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode))
        return; // a link, a folder, a pipe or a device is not ours; nothing is opened through it
    // Write access: where flock is emulated with record locks (NFS), an exclusive lock needs it.
    int fd = ::openat(folder, name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat opened = {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        NamesFile(folder, name, opened))
        ::unlinkat(folder, name, 0);
    ::close(fd);
}
}

bool ReplaceFileAtomically(const std::string& path, const std::string& text)
{
    // Same folder as the target, so the rename never crosses file systems. A fresh name at each write:
    // whatever lies beside the target (a folder, a link, another writer's temporary) cannot block the
    // save or be written through. What a crash leaves is removed at start.
    std::string temporary;
    int fd = WriteTemporary(path, text, temporary);
    if (fd < 0)
        return false;
    // Still locked while its name exists: the lock goes with the close, after the rename.
    const bool renamed = std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!renamed)
        ::unlink(temporary.c_str());
    ::close(fd); // synced already: nothing is left to fail
    if (!renamed)
        return false;
    SyncFolder(FolderOf(path));
    return true;
}

void RemoveStaleTemporaries(const std::string& path)
{
    const std::string folder = FolderOf(path);
    const std::string fixed = path.substr(path.find_last_of('/') + 1) + kTemporarySuffix;
    const std::string prefix = fixed + "-";
    DIR* listing = ::opendir(folder.c_str());
    if (!listing)
        return;
    while (const dirent* entry = ::readdir(listing))
    {
        const std::string name = entry->d_name;
        if (name == fixed || IsGeneratedName(name, prefix))
            RemoveIfStale(::dirfd(listing), entry->d_name);
    }
    ::closedir(listing);
}
}
