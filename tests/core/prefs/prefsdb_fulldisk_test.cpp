#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "core/prefs/prefsdb.h"
#include "tests/core/prefs/prefstestsupport.h"
#include "tests/support/fulldisk.h"
#include "tests/support/testlog.h"

namespace TS50 {
namespace {

using TSaveFailure = TPrefsDB::TSaveFailure;

// The preferences file on a disk the test fills up and empties again, with a debug log.
class PrefsFullDiskTest : public prefs_test::PrefsFileTest {
protected:
    // What the file holds for the current player, read as the next run would.
    std::string Saved(const char* key) const {
        TPrefsDB saved(false, Path());
        return saved.GetString(key, "-", TPrefsDB::kCurrentUser).CStr();
    }
    // A saved player, Ada, who has taken one piece.
    void SaveAdaWithOnePiece() {
        TPrefsDB db(true, Path());
        db.SetString("name", "Ada", 0, false);
        db.SetCurrentUser(0);
        TakePiece(db, "piece01");
    }
    // A player takes a piece: the count goes up by one from what the session reads.
    static void TakePiece(TPrefsDB& db, const char* piece) {
        db.SetInt("pieces", db.GetInt("pieces", 0, TPrefsDB::kCurrentUser) + 1, TPrefsDB::kCurrentUser, false);
        db.SetString(piece, "taken", TPrefsDB::kCurrentUser, false);
    }
    // The file as the next run reads it after a session that took three pieces, kept two players and set
    // fullscreen.
    void ExpectSavedThreePiecesTwoPlayersAndFullscreen(const char* secondPlayer) const {
        EXPECT_EQ(Saved("pieces"), "3");
        for (const char* piece : {"piece01", "piece02", "piece03"}) EXPECT_EQ(Saved(piece), "taken") << piece;
        TPrefsDB saved(false, Path());
        EXPECT_EQ(saved.GetUserCount(), 2);
        EXPECT_EQ(saved.GetString("name", "", 1), TString(secondPlayer));
        EXPECT_EQ(saved.GetInt("fullscreen", 0, TPrefsDB::kGlobal), 1);
    }
    // A session back on the file, with three pieces taken, plays on: the fourth piece's commit reaches the file,
    // then the disk fills up under the fifth's, and has room again.
    void PlayOnThroughAFullDisk(TPrefsDB& db) {
        TakePiece(db, "piece04");
        db.Commit();
        EXPECT_EQ(Saved("pieces"), "4");
        mDisk.SetFull(true);
        TakePiece(db, "piece05");
        db.Commit();
        mDisk.SetFull(false);
    }

    TS50::testing::TestLog mLog;
    test_support::FullDisk mDisk;
};

// The disk fills up between two commits: the session reads the player's values, not the file's, through failing
// commits and writes of every kind (a new player, a deleted one), and the first commit with room writes them all
// once. The player is told once per run of failures.
TEST_F(PrefsFullDiskTest, ACommitThatFailsForLackOfSpaceKeepsThePendingValuesForTheNextCommit) {
    std::vector<TSaveFailure> told;
    TPrefsDB db(true, Path());
    db.SetSaveFailureListener([&](TSaveFailure why) { told.push_back(why); });
    db.SetString("name", "Ada", 0, false);
    db.SetCurrentUser(0);
    TakePiece(db, "piece01");
    db.Commit();
    ASSERT_EQ(db.GetSaveFailure(), TSaveFailure::kNone);

    mDisk.SetFull(true);
    TakePiece(db, "piece02");
    db.SetString("name", "Bea", 1, false);
    db.SetString("name", "Cid", 2, false);
    db.SetInt("fullscreen", 1, TPrefsDB::kGlobal, false);
    db.Commit();
    EXPECT_GT(mDisk.Failures(), 0);
    EXPECT_EQ(told, std::vector<TSaveFailure>{TSaveFailure::kDiskFull});
    EXPECT_EQ(db.GetSaveFailure(), TSaveFailure::kDiskFull);
    EXPECT_EQ(db.GetInt("pieces", 0, TPrefsDB::kCurrentUser), 2);
    EXPECT_EQ(db.GetString("piece02", "", TPrefsDB::kCurrentUser), TString("taken"));
    EXPECT_EQ(db.GetUserCount(), 3);
    EXPECT_EQ(db.GetInt("fullscreen", 0, TPrefsDB::kGlobal), 1);
    EXPECT_EQ(Saved("pieces"), "1") << "the file holds the last commit that reached it";

    // Still full: more play, a player deleted and the one after renamed under the number it moved to, commits that
    // fail again without telling again.
    TakePiece(db, "piece03");
    db.DeleteUser(1);
    db.SetString("name", "Cy", 1, false);
    db.Commit();
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(db.GetInt("pieces", 0, TPrefsDB::kCurrentUser), 3);
    EXPECT_EQ(db.GetUserCount(), 2);
    EXPECT_EQ(db.GetString("name", "", 1), TString("Cy"));
    const std::vector<std::pair<TString, TString>> values = db.GetValues(TPrefsDB::kCurrentUser);
    EXPECT_EQ(values.size(), 5u) << "name, pieces and three pieces taken";

    mDisk.SetFull(false);
    db.Commit();
    EXPECT_EQ(db.GetSaveFailure(), TSaveFailure::kNone);
    ExpectSavedThreePiecesTwoPlayersAndFullscreen("Cy");

    // Back on the file: the next commit writes only what is new, and a later full disk is told again.
    PlayOnThroughAFullDisk(db);
    EXPECT_EQ(told.size(), 2u);
    db.Commit();
    EXPECT_EQ(Saved("pieces"), "5");
    const std::string log = mLog.Text();
    EXPECT_NE(log.find("progress cannot be saved to \"user:prefsdb.dat\" (the disk is full)"), std::string::npos)
        << log;
}

// Every connection SQLite opens while registered, first to last.
std::vector<sqlite3*> gOpened;
int RecordConnection(sqlite3* db, const char**, const sqlite3_api_routines*) {
    gOpened.push_back(db);
    return SQLITE_OK;
}

// A database bounded in pages (as a small disk bounds it) fails the write that needs one more page, not the
// commit, and SQLite may drop the whole transaction with it: every value since the last commit is still read, and
// once the bound is lifted the next commit saves them all, each once.
TEST_F(PrefsFullDiskTest, AWriteThatFindsTheDatabaseFullKeepsEveryValueSinceTheLastCommit) {
    gOpened.clear();
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&RecordConnection));
    {
        std::vector<TSaveFailure> told;
        TPrefsDB db(true, Path());
        ASSERT_FALSE(gOpened.empty());
        sqlite3* file = gOpened.front();  // the first connection is the file's
        db.SetSaveFailureListener([&](TSaveFailure why) { told.push_back(why); });
        db.SetString("name", "Ada", 0, false);
        db.SetCurrentUser(0);
        db.Commit();
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(file, "PRAGMA max_page_count=1", nullptr, nullptr, nullptr));

        const std::string page(3000, 'p');
        for (int i = 0; i < 8; ++i) {
            TakePiece(db, ("piece" + std::to_string(i)).c_str());
            db.SetString(("note" + std::to_string(i)).c_str(), page.c_str(), TPrefsDB::kCurrentUser, false);
        }
        EXPECT_EQ(told, std::vector<TSaveFailure>{TSaveFailure::kDiskFull});
        EXPECT_EQ(db.GetInt("pieces", 0, TPrefsDB::kCurrentUser), 8);
        EXPECT_EQ(db.GetValues(TPrefsDB::kCurrentUser).size(), 1u + 1u + 8u + 8u);
        db.Commit();
        EXPECT_EQ(db.GetSaveFailure(), TSaveFailure::kDiskFull);

        ASSERT_EQ(SQLITE_OK, sqlite3_exec(file, "PRAGMA max_page_count=1000000", nullptr, nullptr, nullptr));
        db.Commit();
        EXPECT_EQ(db.GetSaveFailure(), TSaveFailure::kNone);
    }
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&RecordConnection));
    EXPECT_EQ(Saved("pieces"), "8");
    TPrefsDB saved(false, Path());
    EXPECT_EQ(saved.GetValues(TPrefsDB::kCurrentUser).size(), 18u);
    EXPECT_EQ(std::string(saved.GetString("note7", "", TPrefsDB::kCurrentUser).CStr()).size(), 3000u);
}

// While set, every connection SQLite opens fails, as the copy in memory a failed commit makes fails without the
// memory for it.
bool gRefuseConnections = false;
int RefuseConnection(sqlite3*, const char** error, const sqlite3_api_routines*) {
    if (!gRefuseConnections) return SQLITE_OK;
    *error = sqlite3_mprintf("no memory for another connection");
    return SQLITE_NOMEM;
}

// A failed commit whose copy in memory cannot be made writes the values to the file's connection again, to be
// committed there: the first commit that reaches the file ends that failure, so that the next one is told again.
TEST_F(PrefsFullDiskTest, EachFailureIsToldWhenTheCopyInMemoryCannotBeMade) {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(&RefuseConnection));
    std::vector<TSaveFailure> told;
    {
        TPrefsDB db(true, Path());
        db.SetSaveFailureListener([&](TSaveFailure why) { told.push_back(why); });
        db.SetString("name", "Ada", 0, false);
        db.SetCurrentUser(0);
        db.Commit();
        int pieces = 0;
        for (const char* round : {"first", "second"}) {
            SCOPED_TRACE(round);
            const std::size_t toldBefore = told.size();
            mDisk.SetFull(true);
            gRefuseConnections = true;
            TakePiece(db, ("full" + std::to_string(++pieces)).c_str());
            db.Commit();
            gRefuseConnections = false;
            EXPECT_EQ(told.size(), toldBefore + 1);
            EXPECT_EQ(db.GetSaveFailure(), TSaveFailure::kDiskFull);
            EXPECT_EQ(db.GetInt("pieces", 0, TPrefsDB::kCurrentUser), pieces);

            mDisk.SetFull(false);
            TakePiece(db, ("room" + std::to_string(++pieces)).c_str());
            db.Commit();
            EXPECT_EQ(db.GetSaveFailure(), TSaveFailure::kNone);
            EXPECT_EQ(Saved("pieces"), std::to_string(pieces));
        }
    }
    sqlite3_cancel_auto_extension(reinterpret_cast<void (*)()>(&RefuseConnection));
    EXPECT_EQ(told, (std::vector<TSaveFailure>{TSaveFailure::kDiskFull, TSaveFailure::kDiskFull}));
    EXPECT_EQ(mLog.Count("copying the preferences into memory failed"), 2) << mLog.Text();
    for (const char* piece : {"full1", "room2", "full3", "room4"}) EXPECT_EQ(Saved(piece), "taken") << piece;
}

// The program ends while the disk is still full: what the file held stays, readable, and the log says what was
// lost.
TEST_F(PrefsFullDiskTest, ASessionEndingOnAFullDiskLeavesTheLastSaveWhole) {
    {
        TPrefsDB db(true, Path());
        db.SetString("name", "Ada", 0, false);
        db.SetCurrentUser(0);
        TakePiece(db, "piece01");
        db.Commit();
        mDisk.SetFull(true);
        TakePiece(db, "piece02");
        db.Commit();
    }
    mDisk.SetFull(false);
    EXPECT_EQ(Saved("pieces"), "1");
    EXPECT_EQ(Saved("piece02"), "-");
    EXPECT_NE(mLog.Text().find("values written since the last save never reached the file"), std::string::npos)
        << mLog.Text();
}

// A start on a full disk, whose first read of the file in WAL mode needs room, is no damaged file: the log says
// the disk is full, the session plays on the saved players as they stand, and the file is never written over. Once
// the disk has room, the next start finds it as it was.
TEST_F(PrefsFullDiskTest, AFullDiskAtStartIsToldAsSuchAndTheSavedFileStaysAsItIs) {
    SaveAdaWithOnePiece();
    const std::vector<char> before = FileBytes();
    ASSERT_FALSE(before.empty());

    mDisk.SetFull(true);
    {
        TPrefsDB db(true, Path());
        EXPECT_EQ(db.GetSaveFailure(), TSaveFailure::kDiskFull);
        EXPECT_EQ(db.GetUserCount(), 1);
        EXPECT_EQ(db.GetString("name", "", TPrefsDB::kCurrentUser), TString("Ada"));
        EXPECT_EQ(db.GetInt("pieces", 0, TPrefsDB::kCurrentUser), 1);
        TakePiece(db, "piece02");
        EXPECT_EQ(db.GetInt("pieces", 0, TPrefsDB::kCurrentUser), 2);
        db.Commit();
    }
    EXPECT_GT(mDisk.Failures(), 0);
    mDisk.SetFull(false);
    EXPECT_EQ(FileBytes(), before);
    const std::string log = mLog.Text();
    EXPECT_NE(log.find("\"user:prefsdb.dat\" cannot be written (the disk is full); it is left as it is"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("damaged"), std::string::npos) << log;

    TPrefsDB again(true, Path());
    EXPECT_EQ(again.GetSaveFailure(), TSaveFailure::kNone);
    EXPECT_FALSE(again.IsDetached());
    EXPECT_EQ(again.GetString("name", "", TPrefsDB::kCurrentUser), TString("Ada"));
    EXPECT_EQ(again.GetInt("pieces", 0, TPrefsDB::kCurrentUser), 1);
}

// A start that cannot use the file says why in one line a person can read: the step SQLite failed in is no reason
// of its own ("disk I/O error" from a disk that is full), and a page of zeros is no error SQLite reports as one.
TEST_F(PrefsFullDiskTest, AStartThatCannotUseTheFileLogsItsTrueReasonOnce) {
    const struct {
        const char* what;
        bool fullDisk;
        const char* told;
    } cases[] = {
        {"a full disk", true, "\"user:prefsdb.dat\" cannot be written (the disk is full); it is left as it is"},
        {"a page of zeros", false, "the preferences file is damaged or not a preferences database; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(mPath);
        SaveAdaWithOnePiece();
        if (!c.fullDisk) {
            std::fstream file(mPath, std::ios::binary | std::ios::in | std::ios::out);
            file.seekp(4096);
            const std::string zeros(4096, '\0');
            file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
        }
        const std::string before = mLog.Text();
        mDisk.SetFull(c.fullDisk);
        { TPrefsDB db(true, Path()); }
        mDisk.SetFull(false);
        const std::string log = mLog.Text().substr(before.size());
        EXPECT_EQ(TS50::testing::Occurrences(log, "Preferences: "), 1u) << log;
        EXPECT_EQ(TS50::testing::Occurrences(log, c.told), 1u) << log;
        for (const char* technical : {"not an error", "disk I/O error", "failed"})
            EXPECT_EQ(log.find(technical), std::string::npos) << log;
    }
}

// A session that starts on a full disk plays on in memory and tries the file again at each commit: the tries that
// fail write nothing, log nothing and tell the player nothing more; the first with room writes every value of the
// session (new players, a deleted one, a global) in one commit with one log line, and the session goes on with the
// file, so that a later full disk is told again and the next run finds each piece counted once.
TEST_F(PrefsFullDiskTest, AStartOnAFullDiskSavesTheSessionAtTheFirstCommitWithRoom) {
    SaveAdaWithOnePiece();
    const std::vector<char> before = FileBytes();
    std::vector<TSaveFailure> told;
    mDisk.SetFull(true);
    {
        TPrefsDB db(true, Path());
        db.SetSaveFailureListener([&](TSaveFailure why) { told.push_back(why); });
        ASSERT_EQ(db.GetSaveFailure(), TSaveFailure::kDiskFull);
        TakePiece(db, "piece02");
        db.SetString("name", "Bea", 1, false);
        db.SetString("name", "Cid", 2, false);
        db.DeleteUser(1);
        db.SetInt("fullscreen", 1, TPrefsDB::kGlobal, false);
        const std::string logged = mLog.Text();
        const int refused = mDisk.Failures();
        db.Commit();
        db.Commit();
        EXPECT_GT(mDisk.Failures(), refused) << "each commit tries the file";
        EXPECT_EQ(mLog.Text(), logged) << "a try that fails logs nothing more";
        EXPECT_TRUE(told.empty());
        EXPECT_TRUE(db.IsDetached());
        EXPECT_EQ(db.GetSaveFailure(), TSaveFailure::kDiskFull);
        EXPECT_EQ(FileBytes(), before);
        EXPECT_EQ(db.GetInt("pieces", 0, TPrefsDB::kCurrentUser), 2);

        mDisk.SetFull(false);
        TakePiece(db, "piece03");
        db.Commit();
        EXPECT_FALSE(db.IsDetached());
        EXPECT_EQ(db.GetSaveFailure(), TSaveFailure::kNone);
        EXPECT_TRUE(told.empty());
        ExpectSavedThreePiecesTwoPlayersAndFullscreen("Cid");
        EXPECT_EQ(mLog.Count("\"user:prefsdb.dat\" can be written again"), 1) << mLog.Text();

        // On the file now: commits write what is new, and a later full disk is told.
        PlayOnThroughAFullDisk(db);
        EXPECT_EQ(told, std::vector<TSaveFailure>{TSaveFailure::kDiskFull});
    }
    TPrefsDB next(true, Path());
    EXPECT_EQ(next.GetSaveFailure(), TSaveFailure::kNone);
    EXPECT_EQ(next.GetInt("pieces", 0, TPrefsDB::kCurrentUser), 5);
    EXPECT_EQ(next.GetValues(TPrefsDB::kCurrentUser).size(), 1u + 1u + 5u) << "name, pieces and five pieces";
    EXPECT_EQ(next.GetUserCount(), 2);
}

// Another instance holds the file's write lock when room returns: the try waits for it no longer than a look
// (it would hold the frame), and the next commit saves the session beside what the other instance committed.
TEST_F(PrefsFullDiskTest, ATryThatFindsTheFileBusyIsMadeAgainAtTheNextCommit) {
    SaveAdaWithOnePiece();
    mDisk.SetFull(true);
    TPrefsDB db(true, Path());
    TakePiece(db, "piece02");
    mDisk.SetFull(false);
    {
        TPrefsDB other(true, Path(), 100);
        other.SetString("soundlevel", "300", TPrefsDB::kGlobal, false);  // holds the write lock until it commits
        const std::string logged = mLog.Text();
        db.Commit();
        EXPECT_TRUE(db.IsDetached());
        EXPECT_EQ(db.GetSaveFailure(), TSaveFailure::kDiskFull);
        EXPECT_EQ(mLog.Text(), logged);
    }
    db.Commit();
    EXPECT_FALSE(db.IsDetached());
    EXPECT_EQ(Saved("pieces"), "2");
    TPrefsDB saved(false, Path());
    EXPECT_EQ(saved.GetInt("soundlevel", 0, TPrefsDB::kGlobal), 300);
}

// Files a session that started on a full disk must never write when room returns: it reads them as they stand at
// start, and by then another program has put one of these in their place.
struct ForeignFile {
    const char* what;
    void (*make)(const std::string& path);
};

void MakeDamaged(const std::string& path) {
    std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
    file.seekp(100);
    const std::string garbage(4000, 'Z');
    file.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

void MakeOtherShape(const std::string& path) {
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    EXPECT_EQ(SQLITE_OK, sqlite3_exec(db, "CREATE TABLE notes(text TEXT); INSERT INTO notes VALUES('mine')", nullptr,
                                      nullptr, nullptr));
    sqlite3_close(db);
}

void MakeUnderAnotherKey(const std::string& path) {
    std::filesystem::remove(path);
    SetSetting("encryptionkey", "0therGameKey");
    {
        TPrefsDB other(true, TString(path.c_str()));
        other.SetString("name", "Mallory", 0, true);
    }
    SetSetting("encryptionkey", prefs_test::kKey);
}

class PrefsForeignFileTest : public PrefsFullDiskTest, public ::testing::WithParamInterface<ForeignFile> {};

TEST_P(PrefsForeignFileTest, ATryAfterAFullStartNeverWritesAFileThatIsNotThisInstallations) {
    // An empty "install.txt" puts every key's installation on one row, so that another key's file is met as such.
    RegisterMemoryFile("install.txt", "", 0);
    SaveAdaWithOnePiece();
    mDisk.SetFull(true);
    std::vector<char> foreign;
    {
        TPrefsDB db(true, Path());
        ASSERT_EQ(db.GetSaveFailure(), TSaveFailure::kDiskFull);
        TakePiece(db, "piece02");
        mDisk.SetFull(false);
        for (const char* side : {"-wal", "-shm"}) std::filesystem::remove(mPath + side);
        GetParam().make(mPath);
        foreign = FileBytes();
        ASSERT_FALSE(foreign.empty());

        db.Commit();
        const std::string log = mLog.Text();
        EXPECT_EQ(TS50::testing::Occurrences(log, "is left as it is and preferences are kept for this session only"),
                  1u)
            << log;
        TakePiece(db, "piece03");
        db.Commit();
        EXPECT_EQ(mLog.Text(), log) << "the file is not tried again";
        EXPECT_TRUE(db.IsDetached());
        EXPECT_EQ(db.GetInt("pieces", 0, TPrefsDB::kCurrentUser), 3);
    }
    EXPECT_EQ(FileBytes(), foreign);
}

INSTANTIATE_TEST_SUITE_P(Files, PrefsForeignFileTest,
                         ::testing::Values(ForeignFile{"Damaged", &MakeDamaged},
                                           ForeignFile{"OfAnotherShape", &MakeOtherShape},
                                           ForeignFile{"UnderAnotherKey", &MakeUnderAnotherKey}),
                         [](const ::testing::TestParamInfo<ForeignFile>& info) { return info.param.what; });

}  // namespace
}  // namespace TS50
