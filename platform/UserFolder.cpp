/*
 * Finds the per-user data folder from XDG_DATA_HOME, then HOME, then the user database. It strips
 * trailing slashes and creates the folder with its parents, one MakeFolder step per path
 * component.
 */
#include "platform/UserFolder.h"

#include <cerrno>
#include <cstdlib>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace R37::Platform
{
bool MakeFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0700) == 0 || errno == EEXIST)
        return true;
    return false;
}

namespace
{
void MakeFolderWithParents(const std::string& path)
{
    // The search starts at index 1 so a leading slash never yields an empty path: "/a/b" makes
    // "/a", then "/a/b" after the loop. Failures are ignored.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        MakeFolder(path.substr(0, slash));
    MakeFolder(path);
}

std::string NonEmptyEnv(const char* key)
{
    const char* value = std::getenv(key);
    return value ? std::string(value) : std::string();
}
}

std::optional<std::string> LocalAppDataPath()
{
    std::string root = NonEmptyEnv("XDG_DATA_HOME");
    // Relative values are to be ignored, as the XDG rules say.
    if (root.empty() || root[0] != '/')
    {
        std::string home = NonEmptyEnv("HOME");
        if (home.empty())
        {
            const passwd* user = getpwuid(getuid());
            if (user && user->pw_dir)
                home = user->pw_dir;
        }
        if (home.empty())
            return std::nullopt;
        root = home + "/.local/share";
    }
    // A lone "/" stays; "/x//" becomes "/x".
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    MakeFolderWithParents(root);
    return root;
}
}
