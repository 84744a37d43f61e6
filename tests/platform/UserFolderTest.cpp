/*
 * Tests that LocalAppDataPath uses XDG_DATA_HOME only when it is absolute, dropping its trailing
 * slash and creating it with its parents, and otherwise falls back to HOME's ".local/share" or,
 * with neither set, to the user database's home. ScopedEnv swaps each variable for one test and
 * puts it back when the test ends.
 */
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/UserFolder.h"
#include "tests/support/TempFolder.h"

using R37::Testing::TempFolder;

namespace
{
// Sets an environment variable for the scope, restoring it afterwards.
class ScopedEnv
{
public:
    ScopedEnv(const char* key_, const char* value) : key(key_)
    {
        // The old value is copied into a string before setenv runs, since the pointer getenv
        // returned may not survive the change.
        if (const char* old = std::getenv(key))
            previous = old, hadValue = true;
        if (value)
            setenv(key, value, 1);
        else
            unsetenv(key);
    }
    ~ScopedEnv()
    {
        if (hadValue)
            setenv(key, previous.c_str(), 1);
        else
            unsetenv(key);
    }

private:
    // Only the pointer is kept, so the key must outlive the object; the string literals used here
    // do.
    const char* key;
    std::string previous;
    bool hadValue = false;
};
}

TEST(UserFolderTest, XdgDataHomeWhenAbsoluteAndCreatedWithParents)
{
    TempFolder folder;
    // The trailing slash checks that the returned path drops it, and the two missing levels check
    // that parents are created.
    std::string root = folder.path + "/deep/data/";
    ScopedEnv xdg("XDG_DATA_HOME", root.c_str());
    auto path = R37::Platform::LocalAppDataPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, folder.path + "/deep/data");
    EXPECT_TRUE(std::filesystem::is_directory(*path));
}

TEST(UserFolderTest, RelativeXdgIsIgnoredInFavourOfHome)
{
    TempFolder folder;
    ScopedEnv xdg("XDG_DATA_HOME", "relative/place");
    ScopedEnv home("HOME", folder.path.c_str());
    auto path = R37::Platform::LocalAppDataPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, folder.path + "/.local/share");
    EXPECT_TRUE(std::filesystem::is_directory(*path));
}

TEST(UserFolderTest, WithoutXdgOrHomeTheUserDatabaseHomeIsUsed)
{
    // A null value unsets the variable for the test, so only the user database is left to give a
    // home.
    ScopedEnv xdg("XDG_DATA_HOME", nullptr);
    ScopedEnv home("HOME", nullptr);
    auto path = R37::Platform::LocalAppDataPath();
    ASSERT_TRUE(path);
    // Only the tail is checked, because the home comes from the machine's user database.
    EXPECT_NE(path->find("/.local/share"), std::string::npos);
}
