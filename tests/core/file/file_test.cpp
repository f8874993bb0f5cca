/*
 * Pins down how open handles behave: reading, line splitting, seeking, end of file, writing and
 * growing. A parameterised fixture puts the same bytes behind a disk file, a registered memory
 * block and an archive entry and runs the shared rules on the three of them. The plain tests after
 * it cover the points where the kinds differ, the answers of closed, failed or null handles, and
 * the disk modes. A body must be in place before it is opened: assets are written and then
 * registered or scanned, while blocks go through RegisterMemoryFile.
 */
#include "core/file/file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file/filenames.h"
#include "tests/core/file/filetestsupport.h"

namespace file_test {

using TS50::FileClose;
using TS50::FileEof;
using TS50::FileError;
using TS50::FileGetc;
using TS50::FileGets;
using TS50::FileOpen;
using TS50::FileRead;
using TS50::FileSeek;
using TS50::FileTell;
using TS50::FileUngetc;
using TS50::FileWrite;
using TS50::InitFileSystem;
using TS50::kFileAppend;
using TS50::kFileRead;
using TS50::kFileReadWrite;
using TS50::kFileWrite;
using TS50::kSeekCurrent;
using TS50::kSeekEnd;
using TS50::kSeekStart;
using TS50::ReadWholeFile;
using TS50::RegisterFolderFiles;
using TS50::RegisterMemoryFile;
using TS50::TFile;

// The same bytes behind each kind of readable body, so the shared rules can be checked on all of them.
enum class Body { kDisk, kMemory, kArchive };

// The text becomes the suffix of the generated test names, so it has to be unique per body and
// made of letters, digits or underscores, as GoogleTest demands. A new enumerator needs a case
// here, a branch in Provide and a place in the instantiation below.
const char* BodyName(Body body) {
    switch (body) {
        case Body::kDisk:
            return "disk";
        case Body::kMemory:
            return "memory";
        case Body::kArchive:
            return "archive";
    }
    return "";
}

// Joins the file layer fixture with the Body parameter, so a test body reads GetParam() through
// Provide and otherwise stays the same for the three kinds.
class ReadableBodyTest : public FileLayerTest, public ::testing::WithParamInterface<Body> {
protected:
    // Makes "sample.bin" hold the bytes in the body under test and returns its virtual name.
    std::string Provide(const std::string& bytes) {
        // The argument is often a temporary that dies at the end of the caller's statement, while
        // the memory case registers a pointer to the bytes. The copy in the member gives that
        // pointer something that lives as long as the test object.
        block_ = bytes;
        switch (GetParam()) {
            case Body::kDisk:
                Write("assets/sample.bin", bytes);
                RegisterFolderFiles("assets", "");
                break;
            case Body::kMemory:
                // The size goes along explicitly, so content with zero bytes in it, such as
                // "\xff\x00", keeps its full length.
                RegisterMemoryFile("sample.bin", block_.data(), static_cast<std::uint32_t>(block_.size()));
                break;
            case Body::kArchive:
                // The second entry makes the archive hold more than the sample, so a handle has to
                // keep to the bounds of its own entry: ten bytes of content must give a Size() of
                // 10, whatever else is packed beside them.
                Write("assets/pack.vtp", file_test::BuildVtp({{"pad.txt", "xyz"}, {"sample.bin", bytes}}));
                RegisterFolderFiles("assets", "");
                break;
        }
        return "sample.bin";
    }

    // Backs the registered memory block. Changing it, for instance by a second Provide call, pulls
    // the bytes away from under a block registered earlier.
    std::string block_;
};

// A CR directly before an LF is dropped, and a CR anywhere else is ordinary content: "a\r\nb\rc\n"
// gives "a\n" and then "b\rc\n". A last line without LF is returned as it is, and null comes only
// when no byte is left.
TEST_P(ReadableBodyTest, GetsSplitsLinesAtLfAndCrLfOnly) {
    struct Case {
        const char* content;
        std::vector<std::string> lines;  // what successive calls return before null
    };
    // "end\r" covers a CR as the very last byte, where looking ahead for an LF runs into the end
    // and the CR must still be delivered.
    const Case cases[] = {
        {"a\r\nb\rc\n", {"a\n", "b\rc\n"}},
        {"one\ntwo", {"one\n", "two"}},
        {"end\r", {"end\r"}},
        {"\n\n", {"\n", "\n"}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(std::string(c.content)));
        // The rows share one test, so the fixture is rebuilt by hand to keep the previous
        // sample.bin out of the next row. Tearing down first keeps the calls paired with the SetUp
        // before the test and the TearDown after it that GoogleTest makes itself.
        TearDown();
        SetUp();
        TFile* file = FileOpen(Provide(c.content).c_str(), kFileRead);
        ASSERT_NE(file, nullptr);
        char buffer[64];
        for (const std::string& expected : c.lines) {
            char* end = FileGets(file, buffer, sizeof buffer);
            ASSERT_NE(end, nullptr);
            EXPECT_EQ(std::string(buffer), expected);
            // The returned pointer stands on the terminating zero, so callers get the length by
            // subtraction: for "a\n" it is buffer + 2.
            EXPECT_EQ(end, buffer + expected.size());
        }
        EXPECT_EQ(FileGets(file, buffer, sizeof buffer), nullptr);
        FileClose(file);
    }
}

// The size counts the terminating zero. Size 4 therefore yields three characters, "abc", and the
// rest of the line stays for the next call. Size 1 has room for the zero alone: it succeeds with
// an empty string and consumes nothing, so a loop that waits for null would never advance with it.
TEST_P(ReadableBodyTest, GetsStopsAtTheBufferSizeAndSurvivesTinySizes) {
    TFile* file = FileOpen(Provide("abcdef\n").c_str(), kFileRead);
    ASSERT_NE(file, nullptr);
    char buffer[8];
    // The filler makes a stray write visible: with size 0 not even the terminating zero may be
    // stored.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(FileGets(file, buffer, 0), nullptr);
    EXPECT_EQ(buffer[0], '#');
    ASSERT_NE(FileGets(file, buffer, 1), nullptr);
    EXPECT_STREQ(buffer, "");
    ASSERT_NE(FileGets(file, buffer, 4), nullptr);
    EXPECT_STREQ(buffer, "abc");
    ASSERT_NE(FileGets(file, buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "def\n");
    EXPECT_EQ(FileGets(nullptr, buffer, sizeof buffer), nullptr);
    FileClose(file);
}

TEST_P(ReadableBodyTest, GetcDeliversBytesAsUnsignedAndMinusOneAtTheEnd) {
    // The length has to be given, because a string built from the bare literal would stop at the
    // zero byte and lose it.
    TFile* file = FileOpen(Provide(std::string("\xff\x00", 2)).c_str(), kFileRead);
    ASSERT_NE(file, nullptr);
    // As a signed char this byte would come back as -1 and could not be told from the end of the
    // file.
    EXPECT_EQ(FileGetc(file), 255);
    EXPECT_EQ(FileGetc(file), 0);
    EXPECT_EQ(FileGetc(file), -1);
    FileClose(file);
}

TEST_P(ReadableBodyTest, SeekTellAndSize) {
    TFile* file = FileOpen(Provide("0123456789").c_str(), kFileRead);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Size(), 10u);
    FileSeek(file, 4, kSeekStart);
    EXPECT_EQ(FileTell(file), 4);
    FileSeek(file, 2, kSeekCurrent);
    EXPECT_EQ(FileTell(file), 6);
    // Offsets from the end count backwards when negative: 10 - 3 = 7.
    FileSeek(file, -3, kSeekEnd);
    EXPECT_EQ(FileTell(file), 7);
    EXPECT_EQ(FileGetc(file), '7');
    // Reading '7' moved the position to 8, so two steps back lead to 6.
    FileSeek(file, -2, kSeekCurrent);
    EXPECT_EQ(FileGetc(file), '6');
    FileClose(file);
}

// Runs every TEST_P above once per body, under names such as
// Bodies/ReadableBodyTest.SeekTellAndSize/disk.
INSTANTIATE_TEST_SUITE_P(Bodies, ReadableBodyTest, ::testing::Values(Body::kDisk, Body::kMemory, Body::kArchive),
                         [](const ::testing::TestParamInfo<Body>& info) { return std::string(BodyName(info.param)); });

TEST_F(FileLayerTest, InMemoryBodiesClampSeeksAndKeepTheirOwnEndRules) {
    const std::string bytes = "abcd";
    RegisterMemoryFile("mem.bin", bytes.data(), 4);
    Write("assets/pack.vtp", file_test::BuildVtp({{"arc.bin", bytes}}));
    RegisterFolderFiles("assets", "");
    TFile* text = FileOpen("buffer:", kFileWrite);
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(FileWrite(text, bytes.data(), 4), 4u);
    // Writing left the position at 4. Going back to the start lets the string file enter the loop
    // in the same state as the two freshly opened handles.
    FileSeek(text, 0, kSeekStart);

    struct Handle {
        const char* name;
        TFile* file;
        bool endOnLastByte;  // memory blocks report the end as soon as the last byte is read
    };
    Handle handles[] = {{"memory", FileOpen("mem.bin", kFileRead), true},
                        {"archive", FileOpen("arc.bin", kFileRead), false},
                        {"string", text, false}};
    for (Handle& h : handles) {
        SCOPED_TRACE(h.name);
        ASSERT_NE(h.file, nullptr);
        char out[8];
        EXPECT_FALSE(FileEof(h.file));
        EXPECT_EQ(FileRead(h.file, out, 4), 4u);
        EXPECT_EQ(FileEof(h.file), h.endOnLastByte);
        // Asking for a byte beyond the last one is what raises the end state of the archive and
        // string bodies.
        EXPECT_EQ(FileRead(h.file, out, 1), 0u);
        EXPECT_TRUE(FileEof(h.file));

        // Before the start or past the end: both land at the size; the end state stays.
        FileSeek(h.file, -1, kSeekStart);
        EXPECT_EQ(FileTell(h.file), 4);
        EXPECT_TRUE(FileEof(h.file));
        // From 4 this aims at 13 and is cut back to 4.
        FileSeek(h.file, 9, kSeekCurrent);
        EXPECT_EQ(FileTell(h.file), 4);

        // A seek that needs no clamping clears the end.
        FileSeek(h.file, 1, kSeekStart);
        EXPECT_FALSE(FileEof(h.file));
        // Three bytes remain from position 1, so the request for eight comes back short, and a
        // short read sets the end for the three kinds alike.
        EXPECT_EQ(FileRead(h.file, out, 8), 3u);
        EXPECT_EQ(std::string(out, 3), "bcd");
        EXPECT_TRUE(FileEof(h.file));

        // Unget steps back one byte and clears the end; at the start it stays there.
        FileUngetc(h.file);
        EXPECT_FALSE(FileEof(h.file));
        EXPECT_EQ(FileGetc(h.file), 'd');
        FileSeek(h.file, 0, kSeekStart);
        FileUngetc(h.file);
        EXPECT_EQ(FileTell(h.file), 0);
        // Of these handles, the string file alone accepts writes; the other two report 0 bytes
        // written.
        EXPECT_EQ(FileWrite(h.file, "zz", 2), h.file == text ? 2u : 0u);
        FileClose(h.file);
    }
}

TEST_F(FileLayerTest, StringFileStartsEmptyAndGrowsKeepingEveryByte) {
    // The read mode does not make a "buffer:" file read-only: the writes below go through the same
    // handle.
    TFile* file = FileOpen("buffer:", kFileRead);
    ASSERT_NE(file, nullptr);
    char out[4];
    EXPECT_EQ(file->Size(), 0u);
    // Being empty is not yet being at the end; the failed read that follows brings that about.
    EXPECT_FALSE(FileEof(file));
    EXPECT_EQ(FileRead(file, out, 1), 0u);
    EXPECT_TRUE(FileEof(file));

    std::string expected;
    // The 500 lines add up to 70 + 720 + 3600 = 4390 bytes, written in small pieces so that the
    // buffer has to grow while earlier bytes stay intact.
    for (int i = 0; i < 500; ++i) {
        const std::string chunk = "line " + std::to_string(i) + "\n";
        ASSERT_EQ(FileWrite(file, chunk.data(), static_cast<std::uint32_t>(chunk.size())), chunk.size());
        expected += chunk;
    }
    // Overwriting inside keeps the size; writing across the end extends it.
    FileSeek(file, 0, kSeekStart);
    FileWrite(file, "LINE", 4);
    // The position is now on the last newline. The first '!' replaces it and the second lies past
    // the old end, so the size rises by one, from 4390 to 4391.
    FileSeek(file, -1, kSeekEnd);
    FileWrite(file, "!!", 2);
    expected.replace(0, 4, "LINE");
    expected.back() = '!';
    expected += "!";
    // This has to be an ASSERT: the next line reads Size() bytes from the buffer and would run
    // past it if the size were too large.
    ASSERT_EQ(file->Size(), expected.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(file->GetBuffer()), file->Size()), expected);
    // Closing gives up the buffer but leaves the object alive, so a pointer obtained from
    // GetBuffer must not be used afterwards. The object is then deleted directly instead of
    // through FileClose.
    file->Close();
    EXPECT_EQ(file->GetBuffer(), nullptr);
    delete file;
}

// A failed Open leaves the object in the closed state. Eof() is true there, so read loops end by
// themselves, and Tell() gives -1 because 0 would be a valid position.
TEST_F(FileLayerTest, ClosedAndFailedHandlesAnswerNeutrally) {
    TFile file;
    EXPECT_FALSE(file.Open("no/such/name.txt", kFileRead));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(FileOpen("no/such/name.txt", kFileRead), nullptr);
    char out[4] = {};
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.Size(), 0u);
    EXPECT_EQ(file.Tell(), -1);
    EXPECT_EQ(file.Read(out, 4), 0u);
    EXPECT_EQ(file.Write(out, 4), 0u);
    EXPECT_EQ(file.GetBuffer(), nullptr);
    // Neither call returns anything; it is enough that they do no harm on a closed handle.
    file.Seek(1, kSeekStart);
    file.Unget();
    EXPECT_TRUE(FileError(&file));
    EXPECT_TRUE(FileError(nullptr));
    EXPECT_EQ(FileGetc(nullptr), -1);
    EXPECT_EQ(FileTell(nullptr), -1);
    FileClose(nullptr);
}

TEST_F(FileLayerTest, MemoryBlocksRefuseWritingModes) {
    const char block[] = "data";
    RegisterMemoryFile("block.bin", block, 4);
    for (int mode : {kFileWrite, kFileAppend, kFileReadWrite}) {
        SCOPED_TRACE(mode);
        EXPECT_EQ(FileOpen("block.bin", mode), nullptr);
    }
    // The refused opens must leave the block registered and its content unchanged.
    EXPECT_EQ(ReadAll("block.bin"), "data");
}

TEST_F(FileLayerTest, DiskModesWriteAppendAndUpdate) {
    const std::string name = "user:notes.txt";
    EXPECT_EQ(FileOpen(name.c_str(), kFileReadWrite), nullptr) << "read+write needs an existing file";

    TFile* file = FileOpen(name.c_str(), kFileWrite);
    ASSERT_NE(file, nullptr);
    FileWrite(file, "hello", 5);
    FileClose(file);
    file = FileOpen(name.c_str(), kFileAppend);
    ASSERT_NE(file, nullptr);
    FileWrite(file, " world", 6);
    FileClose(file);
    file = FileOpen(name.c_str(), kFileReadWrite);
    ASSERT_NE(file, nullptr);
    // Read+write starts at the beginning without truncating, so one byte turns "hello world" into
    // "Jello world".
    FileWrite(file, "J", 1);
    FileClose(file);
    EXPECT_EQ(ReadFile(UserFolder() + "/notes.txt"), "Jello world");

    file = FileOpen(name.c_str(), kFileWrite);
    ASSERT_NE(file, nullptr);
    FileClose(file);
    EXPECT_EQ(ReadFile(UserFolder() + "/notes.txt"), "") << "mode 1 truncates";
}

TEST_F(FileLayerTest, DiskUngetPushesBackTheLastByteOnce) {
    Write("assets/u.txt", "xyz");
    RegisterFolderFiles("assets", "");
    TFile* file = FileOpen("u.txt", kFileRead);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(FileGetc(file), 'x');
    EXPECT_EQ(FileGetc(file), 'y');
    FileUngetc(file);
    // The second call has no effect without a read in between: 'y' comes next, not 'x'. The
    // in-memory bodies differ, as they simply step their position back.
    FileUngetc(file);
    EXPECT_EQ(FileGetc(file), 'y');
    EXPECT_EQ(FileGetc(file), 'z');
    EXPECT_FALSE(FileEof(file)) << "a disk file ends only after a read runs into the end";
    EXPECT_EQ(FileGetc(file), -1);
    EXPECT_TRUE(FileEof(file));
    FileClose(file);
}

// A FIFO named like an archive, the settings file or a save blocks whoever opens it until a writer or reader comes:
// start-up would hang for good. Such files are refused at once, with a log line where they were to be read. The
// opening runs in a child process so that a hang ends the child instead of the test.
TEST_F(FileLayerTest, FifosNamedLikeDataFilesAreRefusedWithoutBlocking) {
    // The three places stand for three ways in: the archive scan at start-up, a read through a raw
    // path and an open for writing.
    for (const std::string& fifo : {root_ + "/assets/pack.vtp", root_ + "/assets/settings.xml", UserFolder() + "/save"})
        ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0) << fifo;
    // The child reports through its exit code, 0 if both opens failed and both log lines are
    // present. Should an open block, SIGALRM ends the child after ten seconds, and death by a
    // signal does not count as exiting with code 0.
    EXPECT_EXIT(
        {
            alarm(10);
            InitFileSystem();
            std::string text;
            const bool settingsRead = ReadWholeFile(("::" + root_ + "/assets/settings.xml").c_str(), text);
            const bool saveOpened = FileOpen("user:save", kFileWrite) != nullptr;
            const bool logged = file_test::LogContains("assets/pack.vtp is not a regular file") &&
                                file_test::LogContains("/assets/settings.xml is not a regular file");
            std::_Exit(!settingsRead && !saveOpened && logged ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FileLayerTest, WritingCreatesMissingFoldersInsideTheUserFolder) {
    TFile* file = FileOpen("user:saves/slot1/game.dat", kFileWrite);
    ASSERT_NE(file, nullptr);
    FileWrite(file, "s", 1);
    FileClose(file);
    EXPECT_EQ(ReadFile(UserFolder() + "/saves/slot1/game.dat"), "s");
    // The new file is found under its virtual name at once, with no scan in between.
    EXPECT_EQ(ReadAll("user:saves/slot1/game.dat"), "s");
}

// A disk path that looks like a memory block or an archive entry is still a disk path.
TEST_F(FileLayerTest, PathTextNeverSelectsTheBodyKind) {
    Write("&4096,100", "plain file");
    Write("assets/@0:0,5", "loose");
    RegisterFolderFiles("assets", "");
    EXPECT_EQ(ReadAll("::&4096,100"), "plain file");
    EXPECT_EQ(ReadAll("@0:0,5"), "loose");
    // With no such file on disk the answer is "missing"; the numbers in the name must not be taken
    // for a place to read from.
    EXPECT_EQ(ReadAll("::&8192,100"), "<missing>");
    // Without "::" the name is looked up among the virtual names, and the file lies outside the
    // one folder that was registered.
    EXPECT_EQ(ReadAll("&4096,100"), "<missing>");
}

}  // namespace file_test
