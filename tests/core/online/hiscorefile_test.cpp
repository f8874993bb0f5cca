#include "core/online/hiscorefile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "core/file/cipher.h"
#include "tests/core/online/hiscoretestsupport.h"

namespace hiscore_test {
namespace {

using TS50::TString;

constexpr char kChecksumLine[] = "HiScores: Checksum did not match! Ignoring saved score data.";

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
    EXPECT_EQ(bytes, ReadFile(DataPath() + ".damaged"));
    EXPECT_EQ(1u, ReadStore(DataPath()).tables.at("mode1").rows.size());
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
    const std::string before = ReadFile(DataPath());
    // A folder where the file's temporary companion would go makes every save fail.
    std::filesystem::remove(DataPath());
    std::filesystem::create_directories(DataPath() + "/blocker");
    h->AddScore(20, true, "");
    EXPECT_TRUE(file_test::LogContains("HiScores: cannot save"));
    EXPECT_TRUE(std::filesystem::is_directory(DataPath()));
    std::filesystem::remove_all(DataPath());
    h->AddScore(30, true, "");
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
}

}  // namespace
}  // namespace hiscore_test
