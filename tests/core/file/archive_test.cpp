/*
 * Tests how .vtp archives are mounted and how their entries read back as files. Each test writes
 * its archives to disk first and then calls InitFileSystem, which scans and mounts them; after
 * that, entries are opened by name like loose files. Damaged or misplaced archives are checked
 * twice, by what can still be opened and by what the log says. The last tests cover a second mount
 * under an open entry and reads from several threads.
 */
#include "core/file/archive.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "core/file/file.h"
#include "core/file/filenames.h"
#include "tests/core/file/filetestsupport.h"

namespace archive_test {

using namespace TS50;
using file_test::BuildVtp;
using file_test::FileLayerTest;
using file_test::VtpDirectory;
using file_test::VtpEntry;

TEST_F(FileLayerTest, ArchiveEntriesReadBackWithTheirNamesLowerCased) {
    // A name is stored behind a single length byte, so 255 characters is the longest an entry can
    // have. The empty name is the other end of the range and must resolve as well.
    const std::string longName(255, 'n');
    Write("assets/pack.vtp", BuildVtp({{"Fonts/Default.MVEC", "font bytes"}, {longName, "long"}, {"", "nameless"}}));
    InitFileSystem();
    EXPECT_EQ(ReadAll("fonts/default.mvec"), "font bytes");
    EXPECT_EQ(ReadAll(longName), "long");
    EXPECT_EQ(ReadAll(""), "nameless");
    EXPECT_TRUE(FileExists("FONTS/DEFAULT.MVEC"));
}

TEST_F(FileLayerTest, ArchiveEntriesOpenForWritingButTakeNoBytes) {
    Write("assets/pack.vtp", BuildVtp({{"a.txt", "abc"}}));
    InitFileSystem();
    TFile* file = FileOpen("a.txt", kFileWrite);
    ASSERT_NE(file, nullptr);
    // Opening for writing succeeds, so a caller learns that the entry is read-only only from the
    // count of 0 bytes written.
    EXPECT_EQ(FileWrite(file, "zz", 2), 0u);
    FileClose(file);
    EXPECT_EQ(ReadAll("a.txt"), "abc");
}

TEST_F(FileLayerTest, ArchiveEntriesOutsideTheFileAreRefused) {
    // Directory of four entries, then 10 data bytes.
    const std::vector<VtpEntry> entries = {
        {"good.txt", 0, 4}, {"negoffset.txt", -4, 2}, {"negsize.txt", 0, -1}, {"pastend.txt", 0, 11}};
    // Offsets count from the start of the file, so the directory is built once just to learn its
    // size, then again with that size added. pastend.txt asks for 11 of the 10 data bytes and so
    // misses by one.
    std::string archive = VtpDirectory(entries, 4);
    const auto data = static_cast<std::int32_t>(archive.size());
    std::vector<VtpEntry> placed = entries;
    for (VtpEntry& e : placed) {
        // The negative offset stays as it is; adding the directory size would turn it into a valid
        // one.
        if (e.offset >= 0) e.offset += data;
    }
    archive = VtpDirectory(placed, 4) + "0123456789";
    Write("assets/pack.vtp", archive);
    InitFileSystem();
    EXPECT_EQ(ReadAll("good.txt"), "0123");
    for (const char* name : {"negoffset.txt", "negsize.txt", "pastend.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(FileExists(name));
        EXPECT_TRUE(file_test::LogContains(std::string("entry \"") + name + "\" refused"));
    }
}

// A damaged archive may hold a million bad entries with names of any bytes: each log line stays one line, and the
// log names a few of them and counts the rest.
TEST_F(FileLayerTest, RefusedArchiveEntriesAreEscapedAndSummarised) {
    std::vector<VtpEntry> entries = {{"good.txt", 0, 4}};
    for (int i = 0; i < 1000; ++i) entries.push_back({"bad\n\x01\xff\"" + std::to_string(i), 0, 1 << 30});
    const std::string directory = VtpDirectory(entries, static_cast<std::int32_t>(entries.size()));
    entries[0].offset = static_cast<std::int32_t>(directory.size());
    Write("assets/pack.vtp", VtpDirectory(entries, static_cast<std::int32_t>(entries.size())) + "0123");
    InitFileSystem();
    EXPECT_EQ(ReadAll("good.txt"), "0123");

    // A raw line break in a name would split its message and raise the line count. With 1000
    // refused entries, at most 10 may be named and the whole log may hold at most 12 lines.
    std::ifstream in(TS50::GetLogFileName().CStr(), std::ios::binary);
    int lines = 0, refusedLines = 0;
    for (std::string line; std::getline(in, line); ++lines) {
        if (line.find("refused, offset") != std::string::npos) ++refusedLines;
    }
    EXPECT_LE(refusedLines, 10);
    EXPECT_LE(lines, 12);
    EXPECT_TRUE(file_test::LogContains("entry \"bad\\x0A\\x01\\xFF\\\"0\" refused"));
    EXPECT_TRUE(file_test::LogContains("1000 entries refused in all"));
}

TEST_F(FileLayerTest, ShortDirectoryKeepsOnlyWholeEntries) {
    // The directory claims 5 entries but holds two whole ones. Both have offset 0, so they read
    // the first letters of the archive itself, "V" and "VT". The cut third entry has a length
    // byte, 9 name bytes, 4 offset bytes and 2 of its size bytes: 16, passed explicitly because
    // the zeros would otherwise end the string.
    std::string archive = VtpDirectory({{"one.txt", 0, 1}, {"two.txt", 0, 2}}, 5);
    // A third entry cut inside its size field.
    archive += std::string("\x09three.txt\x00\x00\x00\x00\x01\x00", 16);
    Write("assets/pack.vtp", archive);
    InitFileSystem();
    EXPECT_EQ(ReadAll("one.txt"), "V");
    EXPECT_EQ(ReadAll("two.txt"), "VT");
    EXPECT_FALSE(FileExists("three.txt"));
    EXPECT_TRUE(file_test::LogContains("directory ends after 2 of 5 entries"));
}

TEST_F(FileLayerTest, OnlyArchivesWithTheRightSuffixAndMagicAreMounted) {
    struct Case {
        const char* file;
        std::string content;
        bool mounted;
    } cases[] = {
        {"assets/data.vtp.bak", BuildVtp({{"bak.txt", "b"}}), false},
        {"assets/vtpfile", BuildVtp({{"plain.txt", "p"}}), false},
        {"assets/UPPER.VTP", BuildVtp({{"upper.txt", "u"}}), true},
        {"assets/bad.vtp", "VTPX" + BuildVtp({{"bad.txt", "x"}}).substr(4), false},
        {"assets/tiny.vtp", "VT", false},
        {"assets/empty.vtp", BuildVtp({}), false},
    };
    for (const Case& c : cases) Write(c.file, c.content);
    InitFileSystem();
    EXPECT_EQ(ReadAll("bak.txt"), "<missing>");
    EXPECT_EQ(ReadAll("plain.txt"), "<missing>");
    EXPECT_EQ(ReadAll("upper.txt"), "u");
    EXPECT_EQ(ReadAll("bad.txt"), "<missing>");
    // Archives are also loose files under their own names.
    EXPECT_TRUE(FileExists("data.vtp.bak"));
    EXPECT_FALSE(file_test::LogContains("Failed to open flat file"));
}

// Anyone can write to the data folders; an archive there must not stand in for the game's own scripts.
TEST_F(FileLayerTest, ArchivesInTheUserAndCommonFoldersReplaceNoGameData) {
    Write("assets/scripts/mainloop.lua", "game loop");
    Write("data/user/patch.vtp", BuildVtp({{"scripts/mainloop.lua", "user loop"}, {"userextra.lua", "u"}}));
    Write("data/common/sub/patch.vtp", BuildVtp({{"scripts/mainloop.lua", "common loop"}, {"commonextra.lua", "c"}}));
    InitFileSystem();
    EXPECT_EQ(ReadAll("scripts/mainloop.lua"), "game loop");
    // These names clash with nothing, so finding them would show that the archive had been mounted
    // at a lower rank instead of left out.
    for (const char* name : {"userextra.lua", "commonextra.lua"}) EXPECT_FALSE(FileExists(name)) << name;
    EXPECT_TRUE(FileExists("user:patch.vtp")) << "still a loose file of its folder";
    EXPECT_TRUE(file_test::LogContains("data/user/patch.vtp not mounted"));
    EXPECT_TRUE(file_test::LogContains("data/common/sub/patch.vtp not mounted"));
}

// Mounting the same archive again (a second scan) must not pull the view from under an open entry.
TEST_F(FileLayerTest, RemountKeepsOpenEntriesReadable) {
    const std::string big(1 << 16, 'q');
    Write("assets/pack.vtp", BuildVtp({{"big.bin", big}}));
    InitFileSystem();
    TFile* file = FileOpen("big.bin", kFileRead);
    ASSERT_NE(file, nullptr);
    char head[4];
    ASSERT_EQ(FileRead(file, head, 4), 4u);

    // A new archive put in place of the old one (as an update would) and mounted again.
    Write("assets/pack.new", BuildVtp({{"big.bin", std::string(big.size(), 'r')}}));
    // Renaming puts a new file under the old name. Writing into the old file would change the very
    // bytes that the open entry still has to deliver.
    std::filesystem::rename(root_ + "/assets/pack.new", root_ + "/assets/pack.vtp");
    InitFileSystem();
    std::string rest(big.size(), '\0');
    // Asks for 65536 bytes with 4 already read, so the read comes back short with the remaining
    // 65532, all from the old archive.
    EXPECT_EQ(FileRead(file, rest.data(), static_cast<std::uint32_t>(rest.size())), big.size() - 4);
    EXPECT_EQ(rest.substr(0, big.size() - 4), big.substr(4));
    FileClose(file);
    EXPECT_EQ(ReadAll("big.bin"), std::string(big.size(), 'r'));
}

TEST_F(FileLayerTest, ThreadsResolveAndReadWhileNamesAreRegistered) {
    std::vector<std::pair<std::string, std::string>> files;
    // Each file repeats a letter of its own, so a read that returned another entry's bytes would
    // count as a failure.
    for (int i = 0; i < 16; ++i) files.push_back({"e" + std::to_string(i) + ".txt", std::string(64, 'a' + i)});
    Write("assets/pack.vtp", BuildVtp(files));
    InitFileSystem();

    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 4; ++t) {
        readers.emplace_back([&files, &failures] {
            for (int round = 0; round < 50; ++round) {
                for (const auto& f : files) {
                    if (ReadAll(f.first) != f.second) ++failures;
                }
            }
        });
    }
    const char block[] = "m";
    // Registers the ten names mem0 to mem9 over and over while the readers look up theirs. None of
    // them matches an archive entry, so what the readers see must not change.
    for (int i = 0; i < 200; ++i) {
        const std::string name = "mem" + std::to_string(i % 10);
        RegisterMemoryFile(name.c_str(), (i % 2) ? nullptr : block, 1);
    }
    // The threads hold references to files and failures, so they must end before either goes away.
    // Joining first also makes the count below final.
    for (std::thread& t : readers) t.join();
    EXPECT_EQ(failures.load(), 0);
}

}  // namespace archive_test
