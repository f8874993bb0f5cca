/*
 * Checks the program's own path and version, and the special folders worked out from environment
 * variables. The folder tests change the variables of the whole process through a fixture, which
 * remembers each original value at the first change and restores it in TearDown. The folder
 * functions are called after the variables are set and must follow the new values at once.
 */
#include "host/os/program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

#include "host/os/files.h"
#include "host/os/folders.h"
#include "tests/host/os/tempfolder.h"

namespace host {
namespace {

TEST(Program, PathAndFolderNameThisProgram) {
    const std::string path = GetProgramPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path[0], '/');
    EXPECT_TRUE(PathExists(path));
    // Ties the test to the name of the built program; renaming the binary breaks this line.
    EXPECT_EQ(path, GetProgramFolder() + "/host_tests");
    EXPECT_TRUE(IsFolder(GetProgramFolder()));
}

TEST(Program, VersionStringShowsTheFourParts) {
    const ProgramVersion v = GetProgramVersion();
    EXPECT_EQ(GetProgramVersionString(), std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                                             std::to_string(v.patch) + "." + std::to_string(v.build));
    EXPECT_GT(v.major, 0);
}

// Sets environment variables for one test and puts the old values back afterwards.
class SpecialFolders : public ::testing::Test {
protected:
    void Set(const char* name, const char* value) {
        // Only the first change of a variable saves its value. A later Set in the same test would
        // otherwise save the test's own value over the original.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            // An unset variable is kept as nullopt, apart from one set to an empty string, so that
            // TearDown can unset it again.
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Runs after a failed assertion too, so one failing test does not pass its variables on to the
    // next.
    void TearDown() override {
        for (const auto& [name, value] : saved_) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(SpecialFolders, UserDataAndDesktopFollowTheXdgRules) {
    // A null pointer means the variable is unset. The second case shows trailing slashes being
    // dropped: "/data/Ann/" gives "/data/Ann".
    struct Case {
        const char* home;
        const char* dataHome;
        const char* desktop;
        std::string userData, desktopFolder;
    } cases[] = {
        {"/home/Ann", nullptr, nullptr, "/home/Ann/.local/share", "/home/Ann/Desktop"},
        {"/home/Ann/", "/data/Ann/", "/home/Ann/Schreibtisch", "/data/Ann", "/home/Ann/Schreibtisch"},
        // Relative values are ignored, as the rules say.
        {"/home/Ann", "rel/data", "rel/desk", "/home/Ann/.local/share", "/home/Ann/Desktop"},
        {"/home/Ann", "", "", "/home/Ann/.local/share", "/home/Ann/Desktop"},
    };
    for (const Case& c : cases) {
        Set("HOME", c.home);
        Set("XDG_DATA_HOME", c.dataHome);
        Set("XDG_DESKTOP_DIR", c.desktop);
        EXPECT_EQ(GetUserDataFolder(), c.userData) << c.home;
        EXPECT_EQ(GetDesktopFolder(), c.desktopFolder) << c.home;
    }
}

TEST_F(SpecialFolders, WithoutHomeVariableThePasswordEntryServes) {
    Set("HOME", nullptr);
    Set("XDG_DATA_HOME", nullptr);
    // The account running the test is not known here, so only the shape of the path can be
    // checked.
    const std::string home = GetHomeFolder();
    ASSERT_FALSE(home.empty());
    EXPECT_EQ(home[0], '/');
    EXPECT_EQ(GetUserDataFolder(), home + "/.local/share");
}

TEST_F(SpecialFolders, CommonDataIsTheFirstWritableSharedFolder) {
    host_test::TempFolder tmp;
    CreateFolder(tmp / "shared");
    // The list is tried from left to right: "missing" does not exist, "relative" is not absolute,
    // and "shared/" is taken and returned without its slash. The last entry is writable as well,
    // which shows that the first match wins.
    const std::string dirs = tmp / "missing" + ":relative:" + tmp / "shared/" + ":" + tmp.path();
    Set("XDG_DATA_DIRS", dirs.c_str());
    EXPECT_EQ(GetCommonDataFolder(), tmp / "shared");

    const std::string none = tmp / "missing" + ":" + tmp / "also-missing";
    Set("XDG_DATA_DIRS", none.c_str());
    EXPECT_EQ(GetCommonDataFolder(), "") << "callers fall back to the per-user folder";
}

TEST_F(SpecialFolders, RuntimeFolderFallsBackToUserData) {
    // Fixes the user data folder to a known value, so the fallback below can be compared exactly.
    Set("XDG_DATA_HOME", "/data/Ann");
    Set("XDG_RUNTIME_DIR", "/run/user/1000");
    EXPECT_EQ(GetRuntimeFolder(), "/run/user/1000");
    Set("XDG_RUNTIME_DIR", nullptr);
    EXPECT_EQ(GetRuntimeFolder(), "/data/Ann");
}

}  // namespace
}  // namespace host
