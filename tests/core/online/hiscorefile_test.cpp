#include "core/online/hiscorefile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file/cipher.h"
#include "tests/core/online/hiscoretestsupport.h"

namespace hiscore_test {
namespace {

using TS50::TString;

constexpr char kChecksumLine[] = "HiScores: Checksum did not match! Ignoring saved score data.";

// The files beside the high-score file whose names start with its own.
std::vector<std::string> CompanionFiles(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name != "hiscore.dat" && name.rfind("hiscore.dat", 0) == 0) names.push_back(name);
    }
    return names;
}

// Makes fsync and fdatasync fail on the calling thread only (threads made later inherit the filter, those made
// before do not). False when the system refuses the filter.
bool RefuseFlushesOnThisThread() {
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fsync, 2, 0),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fdatasync, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM),
    };
    sock_fprog program{static_cast<unsigned short>(sizeof filter / sizeof filter[0]), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Names that the XML writer must escape, and text beyond ASCII.
const char* const kAwkwardNames[] = {"Zoë \"the\" <Great>", "Tom & Jerry's", "日本語 ñ", "a]]>b"};

TEST_F(HiscoreTest, SaveAndLoadKeepAwkwardNamesExactly) {
    {
        auto h = Make();
        for (const char* name : kAwkwardNames) {
            h->SetParameter(1, name);
            h->SetParameter(2, name);
            h->AddScore(100, true, name);
            ASSERT_TRUE(h->SubmitToServer("user", "", true, 1));
            h->AddMedal(name, true, name);  // the account reaches the file with this save
        }
    }
    auto h = Make();
    for (const char* name : kAwkwardNames) {
        SCOPED_TRACE(name);
        h->SetParameter(1, name);
        h->SetParameter(2, name);
        TString rowName, data, medal, mode, userName;
        ASSERT_TRUE(h->GetScore(true, 0, nullptr, &rowName, nullptr, nullptr, &data));
        EXPECT_EQ(TString(name), rowName);
        EXPECT_EQ(TString(name), data);
        ASSERT_TRUE(h->GetMedal(0, &medal, nullptr, &mode, nullptr));
        EXPECT_EQ(TString(name), medal);
        EXPECT_EQ(TString(name), mode);
        ASSERT_TRUE(h->GetAccount(&userName, nullptr));
        EXPECT_EQ(TString("user"), userName);
    }
}

TEST_F(HiscoreTest, StoreRoundTripKeepsRanksFlagsAndOrder) {
    TS50::HiscoreStore store;
    store.accounts["Ada"] = {"Ada", "ada & co"};
    TS50::HiscoreRow a{1, 900, "Ada", "x=1", "1.0", true, true, "0123456789abcdef0123456789abcdef"};
    TS50::HiscoreRow b{7, 950, "Bo", "", "", true, false, ""};  // out of order: read back as stored
    store.tables["m"] = {"m", {a, b}};
    store.tables["empty"] = {"empty", {}};
    store.medals["Ada"] = {{"gold", "game", "m", "", true}, {"star", "type", "m", "d", false}};
    TS50::TCipher cipher(kKey);
    const std::string bytes = TS50::EncodeHiscoreFile(store, cipher);
    EXPECT_EQ(0u, bytes.size() % 8);

    TS50::HiscoreStore back;
    ASSERT_EQ(TS50::THiscoreFileState::kLoaded,
              TS50::DecodeHiscoreFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), cipher, back));
    EXPECT_EQ(0u, back.tables.count("empty"));  // a table without rows is not read back
    store.tables.erase("empty");
    EXPECT_EQ(TS50::WriteHiscoreXml(store), TS50::WriteHiscoreXml(back));
}

// Flipping one byte anywhere, body or trailer, fails the check; so does another key.
TEST_F(HiscoreTest, DamageIsDetectedAndLogged) {
    TS50::HiscoreStore store;
    store.tables["m"] = {"m", {TS50::HiscoreRow{1, 900, "Ada", "", "", true, false, "g"}}};
    TS50::TCipher cipher(kKey);
    const std::string bytes = TS50::EncodeHiscoreFile(store, cipher);
    for (std::size_t at : {std::size_t{0}, bytes.size() / 2, bytes.size() - 9, bytes.size() - 8, bytes.size() - 1}) {
        SCOPED_TRACE(at);
        std::string damaged = bytes;
        damaged[at] = static_cast<char>(damaged[at] ^ 0x01);
        TS50::HiscoreStore back;
        EXPECT_EQ(TS50::THiscoreFileState::kDamaged,
                  TS50::DecodeHiscoreFile(reinterpret_cast<const std::uint8_t*>(damaged.data()), damaged.size(), cipher,
                                          back));
        EXPECT_TRUE(back.IsEmpty());
    }
    TS50::TCipher other("otherkeyABCD");
    TS50::HiscoreStore back;
    EXPECT_EQ(TS50::THiscoreFileState::kDamaged,
              TS50::DecodeHiscoreFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), other, back));
    EXPECT_TRUE(file_test::LogContains(kChecksumLine));
    EXPECT_EQ(TS50::THiscoreFileState::kEmpty,
              TS50::DecodeHiscoreFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), 8, cipher, back));
}

TEST_F(HiscoreTest, ADamagedFileIsSetAsideNotOverwrittenByTheNextSave) {
    Make()->AddScore(700, true, "");
    std::string bytes = ReadFile(DataPath());
    bytes[3] = static_cast<char>(bytes[3] ^ 0x40);
    Write("data/user/hiscore.dat", bytes);

    auto h = Make();
    EXPECT_TRUE(file_test::LogContains(kChecksumLine));
    EXPECT_EQ(0, h->GetScoreCount(true));
    h->AddScore(10, true, "");
    h->WaitForSave();
    EXPECT_EQ(bytes, ReadFile(DataPath() + ".damaged"));
    EXPECT_EQ(1u, ReadStore(DataPath()).tables.at("mode1").rows.size());
}

TEST_F(HiscoreTest, TwoDamagedFilesInARowAreBothKept) {
    Make()->AddScore(700, true, "");
    std::string first = ReadFile(DataPath());
    first[3] = static_cast<char>(first[3] ^ 0x40);
    Write("data/user/hiscore.dat", first);
    Make();
    std::string second = first;
    second[5] = static_cast<char>(second[5] ^ 0x40);
    Write("data/user/hiscore.dat", second);
    auto h = Make();
    EXPECT_TRUE(file_test::LogContains("HiScores: the damaged file is kept as " + DataPath() + ".damaged.2"));
    h->AddScore(10, true, "");
    h->WaitForSave();
    EXPECT_EQ(first, ReadFile(DataPath() + ".damaged"));
    EXPECT_EQ(second, ReadFile(DataPath() + ".damaged.2"));
    EXPECT_EQ(1u, ReadStore(DataPath()).tables.at("mode1").rows.size());
}

// A FIFO in the file's place would block the start for good; neither it nor a folder is read, set aside or
// replaced, and the scores of the session stay in memory.
TEST_F(HiscoreTest, AFifoOrAFolderInTheFilesPlaceIsIgnoredAndKept) {
    for (const bool fifo : {true, false}) {
        SCOPED_TRACE(fifo ? "fifo" : "folder");
        std::filesystem::remove_all(DataPath());
        std::filesystem::create_directories(UserFolder());
        if (fifo) {
            ASSERT_EQ(0, ::mkfifo(DataPath().c_str(), 0600));
        } else {
            std::filesystem::create_directories(DataPath());
        }
        auto h = Make();
        EXPECT_TRUE(file_test::LogContains("HiScores: " + DataPath() + " is not a regular file"));
        h->AddScore(10, true, "");
        h->WaitForSave();
        EXPECT_EQ(1, h->GetScoreCount(true));
        struct stat info;
        ASSERT_EQ(0, ::lstat(DataPath().c_str(), &info));
        EXPECT_EQ(fifo, S_ISFIFO(info.st_mode));
        EXPECT_FALSE(std::filesystem::exists(DataPath() + ".damaged"));
    }
    std::filesystem::remove_all(DataPath());
}

TEST_F(HiscoreTest, RowsAreReadAsStoredAndAnEmptyTableIsSkipped) {
    WriteText(DataPath(),
              "<?xml version=\"1.0\"?>\n<score name=\"mode1\"><row rank=\"3\" score=\"10\" name=\"Ada\" />"
              "<row rank=\"1\" score=\"90\" submit=\"1\" name=\"Bo\" /></score>\n<score name=\"mode2\" />\n");
    auto h = Make();
    EXPECT_EQ((std::vector<ExpectedRow>{{"Ada", 10, 3}, {"Bo", 90, 1}}), Rows(*h));
    h->SetParameter(2, "mode2");
    EXPECT_EQ(0, h->GetScoreCount(true));
}

TEST_F(HiscoreTest, ADeeplyNestedFileIsRefusedAndSetAside) {
    std::string text = "<?xml version=\"1.0\"?>\n<score name=\"mode1\"><row score=\"5\" name=\"Ada\" />";
    for (int i = 0; i < 100000; ++i) text += "<a>";
    WriteText(DataPath(), text);
    auto h = Make();
    EXPECT_TRUE(file_test::LogContains("XML user:hiscore.dat refused: elements nested more than"));
    EXPECT_EQ(0, h->GetScoreCount(true));
    EXPECT_TRUE(std::filesystem::exists(DataPath() + ".damaged"));
}

// The file keeps no password: a remembered account has its user name only, also when an older file held one, and
// only the owner may read the file.
TEST_F(HiscoreTest, NoPasswordIsKeptAndTheFileIsTheOwnersAlone) {
    WriteText(DataPath(), "<?xml version=\"1.0\"?>\n<user player=\"Ada\" name=\"ada1\" pass=\"s3cr3t\" />\n");
    auto h = Make();
    TString userName, password("before");
    ASSERT_TRUE(h->GetAccount(&userName, &password));
    EXPECT_EQ(TString("ada1"), userName);
    EXPECT_TRUE(password.IsEmpty());
    h->AddScore(10, true, "");
    ASSERT_TRUE(h->SubmitToServer("ada2", "hunter2", true, 1));
    h->AddScore(20, true, "");
    h->WaitForSave();
    const std::string text = ReadText(DataPath());
    EXPECT_NE(std::string::npos, text.find("name=\"ada2\"")) << text;
    EXPECT_EQ(std::string::npos, text.find("s3cr3t")) << text;
    EXPECT_EQ(std::string::npos, text.find("hunter2")) << text;
    struct stat info;
    ASSERT_EQ(0, ::stat(DataPath().c_str(), &info));
    EXPECT_EQ(0600u, info.st_mode & 0777u);
}

TEST_F(HiscoreTest, AFailedSaveIsLoggedAndKeepsTheOldFile) {
    auto h = Make();
    h->AddScore(10, true, "");
    h->WaitForSave();
    const std::string before = ReadFile(DataPath());
    // A folder where the file's temporary companion would go makes every save fail.
    std::filesystem::remove(DataPath());
    std::filesystem::create_directories(DataPath() + "/blocker");
    h->AddScore(20, true, "");
    h->WaitForSave();
    EXPECT_TRUE(file_test::LogContains("HiScores: cannot save"));
    EXPECT_TRUE(std::filesystem::is_directory(DataPath()));
    std::filesystem::remove_all(DataPath());
    h->AddScore(30, true, "");
    h->WaitForSave();
    EXPECT_EQ(30, ReadStore(DataPath()).tables.at("mode1").rows.at(0).score);
}

// A child saves over and over and is killed at some point of a save; whatever is on disk then must load, with at
// least the rows the child had before it started.
TEST_F(HiscoreTest, AKillDuringASaveNeverLeavesAFileThatFailsToLoad) {
    {
        auto h = Make();
        for (int i = 0; i < 300; ++i) h->AddScore(i, false, "padding to make each save take a while");
    }
    for (int round = 0; round < 12; ++round) {
        int ready[2];
        ASSERT_EQ(0, ::pipe(ready));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(ready[0]);
            auto h = Make();
            for (int i = 0;; ++i) {
                h->AddScore(1000 + i, false, "");
                if (i == round) (void)!::write(ready[1], "x", 1);
            }
        }
        ::close(ready[1]);
        char byte;
        ASSERT_EQ(1, ::read(ready[0], &byte, 1));
        ::close(ready[0]);
        ::usleep(static_cast<useconds_t>(round) * 400);  // spreads the kills over the moments of a save
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        const TS50::HiscoreStore store = ReadStore(DataPath());
        ASSERT_EQ(1u, store.tables.count("mode1")) << "round " << round;
        EXPECT_GE(store.tables.at("mode1").rows.size(), 300u) << "round " << round;
    }
    // Whatever copies the killed saves left beside the file are gone once it is read again.
    Make();
    EXPECT_EQ(CompanionFiles(UserFolder()), std::vector<std::string>{});
}

// Copies that killed saves left beside the file are removed when the file is read; a copy that a running save
// holds (here: locked as a save holds it), the damaged file set aside and other names stay.
TEST_F(HiscoreTest, CopiesLeftByKilledSavesAreRemovedWhenTheFileIsRead) {
    Make()->AddScore(700, true, "");
    const std::string folder = UserFolder() + "/";
    const std::string stale[] = {"hiscore.dat.saving-k1LLed", "hiscore.dat.saving-000000"};
    const std::string kept[] = {"hiscore.dat.saving-HeLd00", "hiscore.dat.damaged", "hiscore.dat.saving-toolong",
                                "other.dat.saving-abcdef"};
    const std::string full = ReadFile(DataPath());
    for (const std::string& name : stale) Write("data/user/" + name, full);
    for (const std::string& name : kept) Write("data/user/" + name, full);
    const int held = ::open((folder + kept[0]).c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(0, ::flock(held, LOCK_EX));
    auto h = Make();
    ::close(held);
    EXPECT_EQ(1, h->GetScoreCount(true));
    for (const std::string& name : stale) EXPECT_FALSE(std::filesystem::exists(folder + name)) << name;
    for (const std::string& name : kept) EXPECT_TRUE(std::filesystem::exists(folder + name)) << name;
    EXPECT_TRUE(file_test::LogContains("2 copies left by interrupted saves"));
}

// Saving writes and flushes the file on a thread of its own: with flushing refused to the calling thread (a
// system-call filter on it alone) every save still reaches the disk, and a save still being written when the
// object goes is finished first.
TEST_F(HiscoreTest, SavesAreFlushedOffTheCallingThreadAndFinishBeforeTheObjectGoes) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto h = Make();
        h->AddScore(100, false, "");
        h->WaitForSave();
        if (!RefuseFlushesOnThisThread()) ::_exit(2);
        for (int i = 1; i <= 20; ++i) h->AddScore(100 + i, false, "");
        h.reset();
        ::_exit(file_test::LogContains("cannot save") ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "no system-call filter here";
    EXPECT_EQ(0, WEXITSTATUS(status)) << "a save failed for want of a flush";
    const TS50::HiscoreStore store = ReadStore(DataPath());
    ASSERT_EQ(1u, store.tables.count("mode1"));
    EXPECT_EQ(21u, store.tables.at("mode1").rows.size());
    EXPECT_EQ(120, store.tables.at("mode1").rows.at(0).score);
}

}  // namespace
}  // namespace hiscore_test
