/*
 * Checks file access, folder creation and deletion, path folding, wildcard matching, file mapping
 * and folder listing against the real file system. Tests that create files do so in a TempFolder
 * of their own, while path folding and wildcards run from tables of inputs and expected results.
 * The listing tests then apply the same wildcard rules through ListFolder and FolderSearch. The
 * working directory belongs to the whole process, so the one test that changes it has to put it
 * back.
 */
#include "host/os/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "tests/host/os/tempfolder.h"

namespace host {
namespace {

using host_test::TempFolder;
using host_test::WriteFile;

TEST(FileAccess, ReportsExistenceAndAccessForFilesAndFolders) {
    TempFolder tmp;
    WriteFile(tmp / "Data.TXT", "x");
    CreateFolder(tmp / "sub");

    EXPECT_TRUE(PathExists(tmp / "Data.TXT"));
    EXPECT_FALSE(PathExists(tmp / "data.txt")) << "disk names keep their case";
    EXPECT_FALSE(IsFolder(tmp / "Data.TXT"));
    EXPECT_TRUE(IsFolder(tmp / "sub"));
    // A folder counts as accessible in all three modes, read-write included; an empty path counts
    // in none.
    for (int mode : {kAccessExists, kAccessRead, kAccessReadWrite}) {
        EXPECT_TRUE(IsFileAccessible(tmp / "Data.TXT", mode)) << mode;
        EXPECT_TRUE(IsFileAccessible(tmp / "sub", mode)) << mode;
        EXPECT_FALSE(IsFileAccessible(tmp / "missing", mode)) << mode;
        EXPECT_FALSE(IsFileAccessible("", mode)) << mode;
    }
}

TEST(FileAccess, ReadOnlyFileRefusesWriteAccess) {
    if (geteuid() == 0) GTEST_SKIP() << "permission bits do not bind the superuser";
    TempFolder tmp;
    WriteFile(tmp / "ro", "x");
    chmod((tmp / "ro").c_str(), 0444);
    EXPECT_TRUE(IsFileAccessible(tmp / "ro", kAccessRead));
    EXPECT_FALSE(IsFileAccessible(tmp / "ro", kAccessReadWrite));
}

TEST(Folders, CreateOneLevelAndWholePaths) {
    TempFolder tmp;
    EXPECT_TRUE(CreateFolder(tmp / "one"));
    EXPECT_TRUE(CreateFolder(tmp / "one")) << "an existing folder is fine";
    EXPECT_FALSE(CreateFolder(tmp / "a/b")) << "one level only";
    EXPECT_FALSE(IsFolder(tmp / "a"));

    // Doubled and trailing slashes add no empty level: this makes a, a/b and a/b/c.
    EXPECT_TRUE(CreateFolders(tmp / "a//b/c/"));
    EXPECT_TRUE(IsFolder(tmp / "a/b/c"));
    EXPECT_TRUE(CreateFolders(tmp / "a/b/c")) << "already there";

    WriteFile(tmp / "file", "x");
    EXPECT_FALSE(CreateFolder(tmp / "file")) << "a file of that name is not a folder";
    EXPECT_FALSE(CreateFolders(tmp / "file/below"));
    EXPECT_FALSE(CreateFolders(""));
}

TEST(Folders, CreateFoldersAcceptsRelativePaths) {
    TempFolder tmp;
    const std::string before = std::filesystem::current_path();
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    // The result is kept and checked only after the working directory is restored, so a failure
    // here cannot leave later tests in the wrong folder.
    const bool created = CreateFolders("x/y");
    ASSERT_EQ(chdir(before.c_str()), 0);
    EXPECT_TRUE(created);
    EXPECT_TRUE(IsFolder(tmp / "x/y"));
}

TEST(Files, DeleteRemovesFilesOnly) {
    TempFolder tmp;
    WriteFile(tmp / "f", "x");
    CreateFolder(tmp / "d");
    EXPECT_TRUE(DeleteFile(tmp / "f"));
    EXPECT_FALSE(PathExists(tmp / "f"));
    EXPECT_FALSE(DeleteFile(tmp / "f"));
    // A folder is refused and left in place, even an empty one.
    EXPECT_FALSE(DeleteFile(tmp / "d"));
    EXPECT_TRUE(IsFolder(tmp / "d"));
}

TEST(Files, FullPathFoldsDotsAndKeepsCase) {
    const std::string cwd = std::filesystem::current_path();
    // Each ".." removes one level and stops at the root: in "/a/b/../../.." the first two empty
    // the path and the third changes nothing. A trailing slash survives, relative input is put
    // behind the working directory, and an empty path stays empty instead of becoming that
    // directory.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"/Games/Data/../Saves/./Slot1.DAT", "/Games/Saves/Slot1.DAT"},
        {"/x//y/", "/x/y/"},
        {"/..", "/"},
        {"/", "/"},
        {"/a/b/../../..", "/"},
        {"Assets/../Logs/file.txt", cwd + "/Logs/file.txt"},
        {".", cwd},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GetFullPath(c.in), c.out) << c.in;
}

TEST(Files, WildcardMatching) {
    // "*" takes any run of characters, also none, "?" takes exactly one, case is ignored, and the
    // pattern has to cover the whole name. "mississippi" needs a second try: "*sip*" gets as far
    // as "si" at index 3, fails on the next "s", and must go on to find "sip" at index 6.
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"anything", "*", true},        {"", "*", true},
        {"a.vtp", "*.vtp*", true},      {"DATA.VTP.bak", "*.vtp*", true},
        {"x.png", "*.vtp*", false},     {"vtp", "*.vtp*", false},
        {"abc", "a?c", true},           {"ac", "a?c", false},
        {"aXbXc", "a*b*c", true},       {"aXbXd", "a*b*c", false},
        {"mississippi", "*sip*", true}, {"abc", "abc", true},
        {"abcd", "abc", false},         {"ab", "abc", false},
    };
    for (const Case& c : cases) EXPECT_EQ(MatchesWildcard(c.name, c.pattern), c.matches) << c.name << " " << c.pattern;
}

TEST(MappedFileTest, MapsWholeFileReadOnly) {
    TempFolder tmp;
    // The explicit length keeps the bytes from the embedded zero on; without it the string would
    // end after four characters.
    const std::string content("VTPK\0\x01\x02\xff", 8);
    WriteFile(tmp / "a.vtp", content);

    MappedFile map;
    ASSERT_TRUE(map.Open(tmp / "a.vtp"));
    ASSERT_EQ(map.Size(), content.size());
    EXPECT_EQ(std::memcmp(map.Data(), content.data(), content.size()), 0);

    // The view outlives the file's name.
    ASSERT_TRUE(DeleteFile(tmp / "a.vtp"));
    // This needs Data to give unsigned bytes, since a signed 0xff would compare as -1.
    EXPECT_EQ(map.Data()[7], 0xff);

    // Moving hands over the mapping and leaves the source closed, so a single object remains to
    // unmap it.
    MappedFile moved(std::move(map));
    EXPECT_FALSE(map.IsOpen());
    EXPECT_EQ(moved.Size(), content.size());
    moved.Close();
    EXPECT_FALSE(moved.IsOpen());
    EXPECT_EQ(moved.Data(), nullptr);
    EXPECT_EQ(moved.Size(), 0u);
}

TEST(MappedFileTest, EmptyFileOpensWithAnEmptyView) {
    TempFolder tmp;
    WriteFile(tmp / "empty", "");
    MappedFile map;
    // mmap refuses a length of zero, so an empty file needs a path of its own. The non-null Data
    // tells an open empty file from a closed map.
    ASSERT_TRUE(map.Open(tmp / "empty"));
    EXPECT_TRUE(map.IsOpen());
    EXPECT_NE(map.Data(), nullptr);
    EXPECT_EQ(map.Size(), 0u);
}

TEST(MappedFileTest, RefusesWhatIsNotAReadableRegularFile) {
    TempFolder tmp;
    WriteFile(tmp / "good", "data");
    CreateFolder(tmp / "folder");
    // Nothing opens the writing end, so a plain blocking open for reading would hang the test.
    ASSERT_EQ(mkfifo((tmp / "fifo").c_str(), 0600), 0);

    for (const std::string& path : {tmp / "missing", tmp / "folder", tmp / "fifo", std::string()}) {
        MappedFile map;
        ASSERT_TRUE(map.Open(tmp / "good"));
        EXPECT_FALSE(map.Open(path)) << path;  // must not block on the FIFO either
        EXPECT_FALSE(map.IsOpen()) << "a failed open leaves nothing of the earlier mapping";
        EXPECT_EQ(map.Data(), nullptr);
    }
}

// The system returns folder entries in no fixed order. Sorting by byte value puts capitals first,
// so "Readme.TXT" comes before "b.vtp".
std::vector<FolderEntry> Sorted(std::vector<FolderEntry> entries) {
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return entries;
}

TEST(FolderSearchTest, ListsNamesWithFolderFlags) {
    TempFolder tmp;
    WriteFile(tmp / "Readme.TXT", "");
    WriteFile(tmp / "b.vtp", "");
    CreateFolder(tmp / "Levels");
    // Link targets are resolved from the folder that holds the link, so this one leads to Levels.
    // The folder flag follows links, and a link to nothing is still listed, as a non-folder.
    ASSERT_EQ(symlink("Levels", (tmp / "linked").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (tmp / "dangling").c_str()), 0);

    const auto entries = Sorted(ListFolder(tmp.path()));
    // Five entries means that "." and ".." are left out. The assertion also keeps the loop below
    // inside the expected table.
    ASSERT_EQ(entries.size(), 5u);
    const std::pair<const char*, bool> expected[] = {
        {"Levels", true}, {"Readme.TXT", false}, {"b.vtp", false}, {"dangling", false}, {"linked", true}};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].name, expected[i].first);
        EXPECT_EQ(entries[i].isFolder, expected[i].second) << entries[i].name;
    }
}

TEST(FolderSearchTest, PatternFiltersAndExhaustionCloses) {
    TempFolder tmp;
    for (const char* name : {"a.vtp", "data.VTP.bak", "x.png", "vtp"}) WriteFile(tmp / name, "");

    const auto entries = Sorted(ListFolder(tmp.path(), "*.vtp*"));
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].name, "a.vtp");
    EXPECT_EQ(entries[1].name, "data.VTP.bak");

    FolderSearch search;
    ASSERT_TRUE(search.Open(tmp.path(), "x.*"));
    FolderEntry entry;
    EXPECT_TRUE(search.Next(entry));
    EXPECT_EQ(entry.name, "x.png");
    // The call that finds no further match closes the search itself; no Close is needed.
    EXPECT_FALSE(search.Next(entry));
    EXPECT_FALSE(search.IsOpen());
    EXPECT_FALSE(search.Next(entry)) << "safe after the end";
}

TEST(FolderSearchTest, UnlistableFoldersOpenNoSearch) {
    TempFolder tmp;
    WriteFile(tmp / "file", "");
    FolderSearch search;
    FolderEntry entry;
    // One search object serves all three paths, so a failed Open must leave it closed and ready to
    // be opened again.
    for (const std::string& folder : {tmp / "missing", tmp / "file", std::string()}) {
        EXPECT_FALSE(search.Open(folder)) << folder;
        EXPECT_FALSE(search.Next(entry));
        EXPECT_TRUE(ListFolder(folder).empty());
    }
}

}  // namespace
}  // namespace host
