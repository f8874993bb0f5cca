/*
 * Checks how virtual names are turned into files: case and separators, precedence between loose
 * files and archives, prefixes, exclusions and listing. A test usually lays out a small tree below
 * the test root, lets InitFileSystem or RegisterFolderFiles take it in, and then asks by name
 * through ReadAll, FileExists, FileOpen or ResolveFileName. Settings, preview mode and exclusion
 * lists have to be in place before InitFileSystem, which applies them during its scan. It can be
 * called again in the same test to pick up a changed setting.
 */
#include "core/file/filenames.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/file/file.h"
#include "tests/core/file/filetestsupport.h"

namespace filenames_test {

using namespace TS50;
using file_test::BuildVtp;
using file_test::FileLayerTest;

// Collects names until GetNextRegisteredFile returns false. The one TString starts empty and goes
// back in untouched every round; no other argument could tell the call how far the walk has come.
std::vector<std::string> ListRegistered(const char* folder, bool includeSubfolders) {
    std::vector<std::string> names;
    TString name;
    while (GetNextRegisteredFile(folder, name, includeSubfolders)) names.push_back(name.CStr());
    return names;
}

// Letter case never matters, and a leading "assets" folder may be left out. The separator right
// after "assets" can be either slash, but it must be there, as "assetslevels" shows. Further in, a
// backslash is not taken for a slash, so "levels\\intro.lua" finds nothing.
TEST_F(FileLayerTest, NamesAreCaseInsensitiveButSeparatorsAreNot) {
    Write("assets/Levels/Intro.LUA", "intro");
    InitFileSystem();
    struct Case {
        const char* name;
        const char* expected;
    } cases[] = {
        {"levels/intro.lua", "intro"},           {"LEVELS/INTRO.lua", "intro"},
        {"ASSETS/levels/intro.lua", "intro"},    {"Assets\\Levels/Intro.lua", "intro"},
        {"levels\\intro.lua", "<missing>"},      {"assets/levels\\intro.lua", "<missing>"},
        {"assetslevels/intro.lua", "<missing>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ReadAll(c.name), c.expected);
        // Existence and reading must agree for every spelling in the table.
        EXPECT_EQ(FileExistsCStr(c.name), std::string(c.expected) != "<missing>");
    }
}

TEST_F(FileLayerTest, LooseFilesOverrideArchivesAndLaterArchivesOverrideEarlierOnes) {
    Write("assets/a.vtp", BuildVtp({{"x.png", "from a"}, {"y.png", "y from a"}, {"z.png", "z from a"}}));
    // Y.PNG replaces y.png from a.vtp only because archive entries, too, are matched without
    // regard to case.
    Write("assets/b.vtp", BuildVtp({{"x.png", "from b"}, {"Y.PNG", "y from b"}}));
    Write("assets/x.png", "loose");
    // An archive in a sub-folder still names its entries from the asset root, and the folder's loose files win.
    Write("assets/sub/c.vtp", BuildVtp({{"z.png", "z from c"}, {"sub/w.png", "w from c"}}));
    Write("assets/sub/w.png", "loose w");
    InitFileSystem();
    EXPECT_EQ(ReadAll("x.png"), "loose");
    EXPECT_EQ(ReadAll("y.png"), "y from b");
    // Both a.vtp and sub/c.vtp hold z.png, so this shows that the archive in the sub-folder takes
    // precedence over the one in the root.
    EXPECT_EQ(ReadAll("z.png"), "z from c");
    EXPECT_EQ(ReadAll("sub/w.png"), "loose w");
}

TEST_F(FileLayerTest, EachPrefixResolvesBelowItsFolder) {
    Write("data/user/prefs.txt", "user file");
    Write("data/common/shared.txt", "common file");
    Write("data/desktop/shot.txt", "desktop file");
    Write("assets/settings.xml", "settings");
    InitFileSystem();
    EXPECT_EQ(ReadAll("user:prefs.txt"), "user file");
    EXPECT_EQ(ReadAll("USER:PREFS.TXT"), "user file");
    EXPECT_EQ(ReadAll("common:shared.txt"), "common file");
    EXPECT_EQ(ReadAll("desktop:shot.txt"), "desktop file");
    // The text after "::" is used as a disk path, here a relative one, so the "assets/" part is
    // needed and is not optional as in virtual names.
    EXPECT_EQ(ReadAll("::assets/settings.xml"), "settings");

    // A raw path resolves only for an existing file, also for writing.
    EXPECT_EQ(FileOpen("::assets/missing.xml", kFileWrite), nullptr);
    EXPECT_FALSE(std::filesystem::exists(root_ + "/assets/missing.xml"));

    // A prefix whose folder is unknown resolves to nothing.
    SetFileDataFolders("", "", "");
    // Even opening for writing fails, since there is no folder to build the path from.
    EXPECT_EQ(FileOpen("desktop:new.txt", kFileWrite), nullptr);
    EXPECT_EQ(ReadAll("user:prefs.txt"), "user file") << "registered by the scan";
}

TEST_F(FileLayerTest, PrefixedNamesCannotLeaveTheirFolder) {
    Write("outside.txt", "secret");
    Write("data/user/inside.txt", "fine");
    // The first and third names lead exactly to the existing outside.txt, so a missing file cannot
    // be what makes them fail. "user:sub/.." would end inside the user folder and is refused as
    // well: a parent step is enough, wherever it leads. The last name checks that a leading
    // "assets/" does not hide the prefix from the check.
    const char* refused[] = {
        "user:../../outside.txt",   "user:/etc/passwd", "common:a/../../../outside.txt", "desktop:..",
        "user:..\\..\\outside.txt", "user:sub/..",      "assets/user:../../outside.txt",
    };
    for (const char* name : refused) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileExistsCStr(name));
        EXPECT_EQ(FileOpen(name, kFileRead), nullptr);
        EXPECT_EQ(FileOpen(name, kFileWrite), nullptr);
    }
    // A write open that got through would have truncated this file.
    EXPECT_EQ(ReadFile(root_ + "/outside.txt"), "secret");
    EXPECT_TRUE(file_test::LogContains("Refused file name user:../../outside.txt"));
    // Dots that are not a parent step are ordinary names.
    EXPECT_EQ(ReadAll("user:inside.txt"), "fine");
    TFile* file = FileOpen("user:..hidden/.x..y", kFileWrite);
    ASSERT_NE(file, nullptr);
    FileClose(file);
    EXPECT_TRUE(std::filesystem::exists(UserFolder() + "/..hidden/.x..y"));
}

TEST_F(FileLayerTest, ExistenceNeedsAFileOnDisk) {
    // Resolving and existing are separate questions: for writing, a name yields a path before
    // there is a file.
    EXPECT_FALSE(ResolveFileName("user:later.txt", false).IsEmpty()) << "resolves for writing";
    EXPECT_FALSE(FileExists("user:later.txt")) << "but nothing was written";
    EXPECT_EQ(FileOpen("user:later.txt", kFileRead), nullptr);

    TFile* file = FileOpen("user:later.txt", kFileWrite);
    ASSERT_NE(file, nullptr);
    FileClose(file);
    EXPECT_TRUE(FileExists("user:later.txt"));

    // A registered file that went away no longer exists either.
    Write("assets/gone.txt", "x");
    RegisterFolderFiles("assets", "");
    EXPECT_TRUE(FileExists("gone.txt"));
    // No new scan follows, so the answer has to come from the disk and not from the registration
    // made earlier.
    std::filesystem::remove(root_ + "/assets/gone.txt");
    EXPECT_FALSE(FileExists("gone.txt"));
}

// Permission bits do not bind the superuser: run as root, the read happens in a child that has given root up.
TEST_F(FileLayerTest, ReadOnlyUserFilesCanBeRead) {
    Write("data/user/locked.txt", "read me");
    chmod((UserFolder() + "/locked.txt").c_str(), 0444);
    if (geteuid() != 0) {
        EXPECT_EQ(ReadAll("user:locked.txt"), "read me");
        return;
    }
    // The child runs under another user id. It must be able to pass through these folders, yet not
    // write to them, or the access() check below would report that root was not given up.
    for (const std::string& folder : {root_, root_ + "/data", UserFolder()}) chmod(folder.c_str(), 0755);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group has to change first: after setuid the process no longer has the right to call
        // setgid.
        const bool unprivileged = setgid(65534) == 0 && setuid(65534) == 0 && access(root_.c_str(), W_OK) != 0;
        // Code 2 means root could not be given up, 1 that the read failed, 0 success. _exit keeps
        // the child from running the exit handlers and test clean-up that belong to the parent.
        _exit(!unprivileged ? 2 : ReadAll("user:locked.txt") == "read me" ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_NE(WEXITSTATUS(status), 2) << "could not give root up";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the read-only file did not read";
}

TEST_F(FileLayerTest, ExclusionListHidesFilesAndWholeFolders) {
    // The entries are separated by CR LF, a tab and LF, so one list covers these separators.
    // "levels/11" names a folder and hides what lies below it, while levels/12 stays visible.
    Write("final.txt", "levels/11\r\nSECRET.txt\tuser:hidden.txt\n");
    Write("assets/levels/11/logic.lua", "x");
    Write("assets/levels/12/logic.lua", "y");
    Write("assets/secret.txt", "z");
    Write("data/user/hidden.txt", "h");
    InitFileSystem();
    EXPECT_FALSE(FileExists("levels/11/logic.lua"));
    EXPECT_TRUE(FileExists("levels/12/logic.lua"));
    EXPECT_FALSE(FileExists("secret.txt"));
    EXPECT_FALSE(IsFileAllowed("Levels/11"));
    // Excluded names are hidden from reading only.
    EXPECT_EQ(FileOpen("user:hidden.txt", kFileRead), nullptr);
    EXPECT_FALSE(ResolveFileName("user:hidden.txt", false).IsEmpty());

    // With false the call lifts an exclusion: secret.txt, hidden since the scan, is allowed again.
    ParseFileExclusions("secret.txt", false);
    EXPECT_TRUE(IsFileAllowed("secret.txt"));
    // After "-*" the folder entry from final.txt no longer holds either, although the second
    // argument is true here.
    ParseFileExclusions("-*", true);
    EXPECT_TRUE(IsFileAllowed("levels/11"));
}

// A list of 99999 bytes is applied, while one of 100000 is ignored as a whole, even though its
// single entry stands at the very start. glimpsa.txt counts in preview mode only.
TEST_F(FileLayerTest, ExclusionListSizeLimitAndPreviewList) {
    struct Case {
        const char* listName;
        bool preview;
        std::size_t size;
        bool excluded;
    } cases[] = {
        {"final.txt", false, 99999, true},
        {"final.txt", false, 100000, false},
        {"glimpsa.txt", true, 99999, true},
        {"glimpsa.txt", false, 99999, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.listName) + " " + std::to_string(c.size) + (c.preview ? " preview" : ""));
        // A fresh fixture per row keeps the list file and exclusions of one row from deciding the
        // next.
        TearDown();
        SetUp();
        std::string list = "a.txt";
        // Padding with blanks changes the length of the list but not its one entry.
        list.resize(c.size, ' ');
        Write(c.listName, list);
        Write("assets/a.txt", "a");
        SetFilePreviewMode(c.preview);
        InitFileSystem();
        EXPECT_EQ(FileExists("a.txt"), !c.excluded);
    }
}

TEST_F(FileLayerTest, ActivexSettingSkipsTheDataFoldersInTheScanOnly) {
    Write("data/user/sub/deep.txt", "deep");
    Write("data/common/c.txt", "c");
    SetSetting("activex", "1");
    InitFileSystem();
    EXPECT_TRUE(ListRegistered("user:", true).empty());
    // The scan did not register this file, yet the prefix still leads to it directly.
    EXPECT_EQ(ReadAll("user:sub/deep.txt"), "deep");

    SetSetting("activex", "0");
    InitFileSystem();
    // The second start-up reads the changed setting and registers the folders. Listed names carry
    // their prefix, so they can be passed straight back to the open functions.
    EXPECT_EQ(ListRegistered("user:", true), (std::vector<std::string>{"user:sub/deep.txt"}));
    EXPECT_EQ(ListRegistered("common:", false), (std::vector<std::string>{"common:c.txt"}));
}

TEST_F(FileLayerTest, FolderIterationStaysInsideTheFolder) {
    // levels/11.txt and levels/110.txt begin with the same text as the folder levels/11 without
    // lying in it, so comparing prefixes without the separator would list them by mistake.
    for (const char* name : {"levels/11/a.lua", "levels/11/b.lua", "levels/11/fx/p.lua", "levels/110.txt",
                             "levels/11.txt", "levels/12/c.lua", "top.txt"}) {
        Write(std::string("assets/") + name, "x");
    }
    Write("assets/.svn/entries", "x");
    InitFileSystem();
    EXPECT_EQ(ListRegistered("levels/11", false), (std::vector<std::string>{"levels/11/a.lua", "levels/11/b.lua"}));
    EXPECT_EQ(ListRegistered("Levels/11", true),
              (std::vector<std::string>{"levels/11/a.lua", "levels/11/b.lua", "levels/11/fx/p.lua"}));
    // The names come in sorted order: '.' sorts before '0', which puts 11.txt ahead of 110.txt.
    EXPECT_EQ(ListRegistered("levels", false), (std::vector<std::string>{"levels/11.txt", "levels/110.txt"}));
    // An empty folder name stands for the asset root, and without sub-folders just top.txt is
    // left.
    EXPECT_EQ(ListRegistered("", false), (std::vector<std::string>{"top.txt"}));
    EXPECT_TRUE(ListRegistered("levels/13", true).empty());
}

TEST_F(FileLayerTest, MemoryFilesRegisterAndUnregisterUnderOneKey) {
    const char block[] = "cursor";
    RegisterMemoryFile("__SystemCursor__.png", block, 6);
    EXPECT_EQ(ReadAll("__systemcursor__.png"), "cursor");
    // A null block takes the registration away again, under the same key that ignores case.
    RegisterMemoryFile("__SystemCursor__.png", nullptr, 0);
    EXPECT_FALSE(FileExists("__systemcursor__.png"));
}

TEST_F(FileLayerTest, DirIteratorListsFilesAndOptionallyFolders) {
    Write("assets/dir/File.TXT", "x");
    Write("assets/dir/inner/y.txt", "y");
    std::vector<std::string> files;
    TString name;
    TDirIterator onlyFiles("assets/dir/");
    while (onlyFiles.Next(name)) files.push_back(name.CStr());
    // The iterator reads the disk itself, so names come without their folder and keep their
    // upper-case letters.
    EXPECT_EQ(files, std::vector<std::string>{"File.TXT"});

    int folders = 0;
    int entries = 0;
    bool isFolder = false;
    TDirIterator all("assets/dir");
    // Passing the flag pointer is what makes folders show up. The count of two is File.TXT and
    // inner: y.txt one level down is not visited, and "." and ".." are left out.
    while (all.Next(name, &isFolder)) {
        ++entries;
        if (isFolder) ++folders;
    }
    EXPECT_EQ(entries, 2);
    EXPECT_EQ(folders, 1);
    TDirIterator none("");
    EXPECT_FALSE(none.Next(name));
}

TEST_F(FileLayerTest, PathHelpers) {
    // The parent step is resolved and the result is absolute, although no file x was created.
    EXPECT_EQ(std::string(GetFullPathCStr("assets/../x").CStr()), std::filesystem::current_path().string() + "/x");
    EXPECT_TRUE(IsFileAccessibleCStr("assets", 6));
    EXPECT_FALSE(IsFileAccessible("assets/none", 4));

    setenv("XDG_DESKTOP_DIR", DesktopFolder().c_str(), 1);
    const std::string expected = DesktopFolder() + "/";
    char small[4];
    // A buffer that is too small makes the call return the size it needs, including the
    // terminating zero. With exactly that size the second call succeeds and returns 0.
    EXPECT_EQ(GetDesktopFolder(small, sizeof small), static_cast<int>(expected.size() + 1));
    std::vector<char> buffer(expected.size() + 1);
    EXPECT_EQ(GetDesktopFolder(buffer.data(), static_cast<std::uint32_t>(buffer.size())), 0);
    EXPECT_EQ(std::string(buffer.data()), expected);
    // The environment belongs to the whole process, so a value left set would reach the tests that
    // run later.
    unsetenv("XDG_DESKTOP_DIR");
}

}  // namespace filenames_test
