#include "core/prefs/prefsdb.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/cipher.h"
#include "core/file/filenames.h"
#include "tests/core/prefs/prefstestsupport.h"

// The disk syncs this program asks of the system, counted on their way through: SQLite calls them from its shared
// library, where this program's definitions come first.
static std::atomic<int> gDiskSyncs{0};

template <typename Call>
static int PassOnSync(const char* name, int fd) {
    ++gDiskSyncs;
    static const auto next = reinterpret_cast<Call>(dlsym(RTLD_NEXT, name));
    return next ? next(fd) : -1;
}

extern "C" int fsync(int fd) { return PassOnSync<int (*)(int)>("fsync", fd); }
extern "C" int fdatasync(int fd) { return PassOnSync<int (*)(int)>("fdatasync", fd); }

namespace TS50 {
namespace {

using prefs_test::kKey;

class PrefsDBTest : public prefs_test::PrefsFileTest {
protected:
    void TearDown() override {
        SetInstallFile(nullptr);
        PrefsFileTest::TearDown();
    }

    // "install.txt" in the virtual file system with that content; null: no such file.
    void SetInstallFile(const char* content) {
        mInstallText = content ? content : "";
        RegisterMemoryFile("install.txt", content ? mInstallText.c_str() : nullptr,
                           static_cast<std::uint32_t>(mInstallText.size()));
    }

    struct Row {
        std::string key;
        std::vector<std::uint8_t> value;
    };
    // Rows exactly as stored, read past the class.
    std::vector<Row> RawRows(const char* sql) const {
        sqlite3* db = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_open_v2(mPath.c_str(), &db, SQLITE_OPEN_READONLY, nullptr));
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr)) << sqlite3_errmsg(db);
        std::vector<Row> rows;
        while (stmt && sqlite3_step(stmt) == SQLITE_ROW) {
            const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
            const auto* value = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, 1));
            rows.push_back({key ? key : "", std::vector<std::uint8_t>(value, value + sqlite3_column_bytes(stmt, 1))});
        }
        sqlite3_finalize(stmt);
        sqlite3_close(db);
        return rows;
    }

    std::string mInstallText;
};

TEST_F(PrefsDBTest, GlobalAndUserValues) {
    {
        TPrefsDB db(true, Path());
        EXPECT_FALSE(db.IsDetached());
        EXPECT_EQ(-1, db.GetCurrentUser());
        EXPECT_EQ(0, db.GetUserCount());
        EXPECT_EQ(TString("dflt"), db.GetString("fullscreen", "dflt", TPrefsDB::kGlobal));
        EXPECT_EQ(750, db.GetInt("soundlevel", 750, TPrefsDB::kCurrentUser));

        // With no current user, -2 reads and writes the global values.
        db.SetInt("soundlevel", 600, TPrefsDB::kCurrentUser, false);
        EXPECT_EQ(600, db.GetInt("soundlevel", 750, TPrefsDB::kGlobal));
        EXPECT_EQ(0, db.GetUserCount());

        db.SetString("name", "Ada", 0, true);
        db.SetString("name", "Bo", 1, true);
        EXPECT_EQ(2, db.GetUserCount());
        db.SetCurrentUser(1);
        EXPECT_EQ(1, db.GetCurrentUser());
        EXPECT_EQ(TString("Bo"), db.GetString("name", "", TPrefsDB::kCurrentUser));
        EXPECT_EQ(TString("Ada"), db.GetString("name", "", 0));
        EXPECT_EQ(750, db.GetInt("soundlevel", 750, TPrefsDB::kCurrentUser));  // users do not see globals
        db.SetInt("soundlevel", 100, TPrefsDB::kCurrentUser, false);
        EXPECT_EQ(100, db.GetInt("soundlevel", 750, 1));
        EXPECT_EQ(600, db.GetInt("soundlevel", 750, TPrefsDB::kGlobal));

        // A default is not remembered as the value.
        EXPECT_EQ(TString("a"), db.GetString("unset", "a", TPrefsDB::kCurrentUser));
        EXPECT_EQ(TString("b"), db.GetString("unset", "b", TPrefsDB::kCurrentUser));

        // Users that do not exist and indices that name nothing give the default.
        for (int index : {2, 99, -3}) EXPECT_EQ(TString("d"), db.GetString("name", "d", index)) << index;
        db.SetString("name", "ignored", -7, true);
        EXPECT_EQ(2, db.GetUserCount());

        db.SetCurrentUser(-2);
        EXPECT_EQ(-1, db.GetCurrentUser());
        db.SetCurrentUser(0);
        db.SetString("overwritten", "one", 0, false);
        db.SetString("overwritten", "two", TPrefsDB::kCurrentUser, false);
        // Not committed explicitly: the destructor commits.
    }
    TPrefsDB db(true, Path());
    EXPECT_EQ(0, db.GetCurrentUser());
    EXPECT_EQ(TString("two"), db.GetString("overwritten", "", 0));
    EXPECT_EQ(TString("Ada"), db.GetString("name", "", TPrefsDB::kCurrentUser));
    EXPECT_EQ(100, db.GetInt("soundlevel", 750, 1));
    EXPECT_EQ(600, db.GetInt("soundlevel", 750, TPrefsDB::kGlobal));
}

// Only a write of the current-user key itself drops what is cached for the current user.
// A user's values as a whole, for saved chapter states: only that user's (the global ones while there is none),
// uncommitted writes included, in byte order.
TEST_F(PrefsDBTest, AUsersValuesComeWholeInByteOrder) {
    TPrefsDB db(true, Path());
    EXPECT_TRUE(db.GetValues(TPrefsDB::kCurrentUser).empty());
    db.SetString("tutor", "1", TPrefsDB::kCurrentUser, false);
    const std::vector<std::pair<TString, TString>> global = {{"tutor", "1"}};
    EXPECT_EQ(global, db.GetValues(TPrefsDB::kCurrentUser));  // no user yet: the global values
    db.SetString("name", "Ada", 0, true);
    db.SetString("name", "Bo", 1, true);
    db.SetString("fullscreen", "1", TPrefsDB::kGlobal, true);
    db.SetCurrentUser(1);
    db.SetString("b", "two\nlines", TPrefsDB::kCurrentUser, false);
    db.SetString("B", "upper", TPrefsDB::kCurrentUser, false);
    db.SetString("a", "", TPrefsDB::kCurrentUser, false);
    const std::vector<std::pair<TString, TString>> expected = {
        {"B", "upper"}, {"a", ""}, {"b", "two\nlines"}, {"name", "Bo"}};
    EXPECT_EQ(expected, db.GetValues(TPrefsDB::kCurrentUser));
    EXPECT_EQ(expected, db.GetValues(1));
    EXPECT_EQ(3u, db.GetValues(TPrefsDB::kGlobal).size());  // with "curuser"
    ASSERT_EQ(1u, db.GetValues(0).size());
    EXPECT_EQ(TString("Ada"), db.GetValues(0)[0].second);
    EXPECT_TRUE(db.GetValues(5).empty());
}

TEST_F(PrefsDBTest, GlobalWritesKeepTheCurrentUserCache) {
    TPrefsDB db(true, Path());
    db.SetString("name", "Ada", 0, true);
    db.SetString("name", "Bo", 1, true);
    db.SetCurrentUser(0);
    db.Commit();
    EXPECT_EQ(TString("Ada"), db.GetString("name", "", TPrefsDB::kCurrentUser));  // now cached
    {
        // Damaged behind the cache: a read that goes back to the file no longer finds it.
        sqlite3* raw = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(mPath.c_str(), &raw));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(raw,
                                          "UPDATE uservalues SET value=zeroblob(16) WHERE key='name' AND "
                                          "user=(SELECT id FROM users WHERE position=0)",
                                          nullptr, nullptr, nullptr));
        sqlite3_close(raw);
    }
    db.SetString("volume", "5", TPrefsDB::kGlobal, true);
    EXPECT_EQ(TString("Ada"), db.GetString("name", "none", TPrefsDB::kCurrentUser));

    db.SetString("curuser", "1", TPrefsDB::kGlobal, true);
    EXPECT_EQ(1, db.GetCurrentUser());
    EXPECT_EQ(TString("Bo"), db.GetString("name", "none", TPrefsDB::kCurrentUser));
    db.SetInt("curuser", 0, TPrefsDB::kGlobal, true);
    EXPECT_EQ(TString("none"), db.GetString("name", "none", TPrefsDB::kCurrentUser));
}

TEST_F(PrefsDBTest, AValueKnownMissingIsAnsweredFromTheCacheUntilWrittenOrTheUserChanges) {
    TPrefsDB db(true, Path());
    db.SetString("name", "Ada", 0, true);
    db.SetString("name", "Bo", 1, true);
    db.SetCurrentUser(0);
    db.Commit();
    EXPECT_EQ(5, db.GetInt("tutor", 5, TPrefsDB::kCurrentUser));  // now known missing
    const auto copyNameTo = [&](const char* key) {
        // A row added behind the cache, enciphered as the player's name is.
        sqlite3* raw = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(mPath.c_str(), &raw));
        const std::string sql = std::string("INSERT OR REPLACE INTO uservalues(user, key, value) SELECT user, '") +
                                key +
                                "', value FROM uservalues WHERE key='name' AND "
                                "user=(SELECT id FROM users WHERE position=0)";
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(raw, sql.c_str(), nullptr, nullptr, nullptr));
        sqlite3_close(raw);
    };
    copyNameTo("tutor");
    // Each call still gets its own default.
    EXPECT_EQ(TString("x"), db.GetString("tutor", "x", TPrefsDB::kCurrentUser));
    EXPECT_EQ(TString("y"), db.GetString("tutor", "y", 0));

    db.SetCurrentUser(1);
    EXPECT_EQ(TString("none"), db.GetString("tutor", "none", TPrefsDB::kCurrentUser));
    db.SetCurrentUser(0);
    EXPECT_EQ(TString("Ada"), db.GetString("tutor", "none", TPrefsDB::kCurrentUser));

    EXPECT_EQ(TString("none"), db.GetString("stage", "none", TPrefsDB::kCurrentUser));
    db.SetInt("stage", 3, TPrefsDB::kCurrentUser, false);
    EXPECT_EQ(3, db.GetInt("stage", 0, TPrefsDB::kCurrentUser));
    EXPECT_EQ(TString("none"), db.GetString("hint", "none", 0));
    db.SetInt("hint", 4, 0, false);
    EXPECT_EQ(4, db.GetInt("hint", 0, TPrefsDB::kCurrentUser));
}

TEST_F(PrefsDBTest, WritingAUserBeyondTheCountAppendsEmptyUsers) {
    TPrefsDB db(true, Path());
    db.SetString("name", "Ada", 0, true);
    db.SetString("name", "Dee", 3, true);
    EXPECT_EQ(4, db.GetUserCount());
    EXPECT_EQ(TString("Ada"), db.GetString("name", "?", 0));
    EXPECT_EQ(TString("?"), db.GetString("name", "?", 1));
    EXPECT_EQ(TString("?"), db.GetString("name", "?", 2));
    EXPECT_EQ(TString("Dee"), db.GetString("name", "?", 3));
    // A stray huge index does not append millions of rows.
    db.SetString("name", "x", 50000000, true);
    EXPECT_EQ(4, db.GetUserCount());
}

TEST_F(PrefsDBTest, DeletingAUserRenumbersTheOthers) {
    {
        TPrefsDB db(true, Path());
        for (int i = 0; i < 3; ++i) db.SetString("name", TString::Format("user%d", i), i, true);
        db.SetCurrentUser(2);
        EXPECT_EQ(TString("user2"), db.GetString("name", "", TPrefsDB::kCurrentUser));  // now cached

        for (int index : {3, -1, 100}) db.DeleteUser(index);
        EXPECT_EQ(3, db.GetUserCount());

        db.DeleteUser(0);
        EXPECT_EQ(2, db.GetUserCount());
        EXPECT_EQ(TString("user1"), db.GetString("name", "", 0));
        EXPECT_EQ(TString("user2"), db.GetString("name", "", 1));
        // The stored current user is not adjusted, and what was cached for it is gone with the row.
        EXPECT_EQ(2, db.GetCurrentUser());
        EXPECT_EQ(TString("none"), db.GetString("name", "none", TPrefsDB::kCurrentUser));
        db.SetCurrentUser(1);
        EXPECT_EQ(TString("user2"), db.GetString("name", "", TPrefsDB::kCurrentUser));
    }
    // Deletion commits; the later users keep their values under their new numbers.
    TPrefsDB db(false, Path());
    EXPECT_EQ(2, db.GetUserCount());
    EXPECT_EQ(TString("user2"), db.GetString("name", "", 1));
    EXPECT_TRUE(RawRows("SELECT key, value FROM uservalues WHERE user NOT IN (SELECT id FROM users)").empty());
}

TEST_F(PrefsDBTest, InstallationsShareTheFileButNotTheirValues) {
    SetSetting("installkey", "C:\\GAMES\\BRASS~1");
    {
        TPrefsDB db(true, Path());
        db.SetString("name", "first", 0, true);
        db.SetInt("fullscreen", 1, TPrefsDB::kGlobal, true);
    }
    SetSetting("installkey", "D:\\Other\\Brass");
    {
        TPrefsDB db(true, Path());
        EXPECT_EQ(0, db.GetUserCount());
        EXPECT_EQ(0, db.GetInt("fullscreen", 0, TPrefsDB::kGlobal));
        db.SetString("name", "second", 0, true);
    }
    // "lastkey" names the installation used last, as its enciphered, lower-cased folder with a terminator.
    TCipher cipher(kKey);
    const TString expected = cipher.EncryptString("d:\\other\\brass");
    const std::vector<Row> last = RawRows("SELECT key, value FROM metaglobals");
    ASSERT_EQ(1u, last.size());
    EXPECT_EQ("lastkey", last[0].key);
    EXPECT_EQ(std::string(expected.CStr(), expected.ByteLength() + 1),
              std::string(last[0].value.begin(), last[0].value.end()));
    EXPECT_EQ(2u, RawRows("SELECT key, keycheck FROM install").size());

    SetSetting("installkey", "c:\\games\\brass~1");  // the same installation, whatever the case
    TPrefsDB db(true, Path());
    EXPECT_EQ(TString("first"), db.GetString("name", "", 0));
    EXPECT_EQ(1, db.GetInt("fullscreen", 0, TPrefsDB::kGlobal));
}

TEST_F(PrefsDBTest, NoValueIsStoredInPlainText) {
    const char* secret = "Sir Reginald";
    {
        TPrefsDB db(true, Path());
        db.SetString("name", secret, 0, true);
        db.SetString("name", secret, TPrefsDB::kGlobal, true);
        db.SetString("empty", "", 1, true);
        db.SetCurrentUser(0);
        db.Commit();
    }
    TCipher cipher(kKey);
    std::vector<Row> rows = RawRows("SELECT key, value FROM globals");
    const std::vector<Row> userRows = RawRows("SELECT key, value FROM uservalues");
    rows.insert(rows.end(), userRows.begin(), userRows.end());
    ASSERT_EQ(4u, rows.size());
    for (const Row& row : rows) {
        EXPECT_TRUE(row.key == "name" || row.key == "curuser" || row.key == "empty") << row.key;  // names plain
        ASSERT_FALSE(row.value.empty());
        EXPECT_EQ(0u, row.value.size() % 8) << row.key;  // raw blocks, not base64 text
        const std::string bytes(row.value.begin(), row.value.end());
        EXPECT_EQ(std::string::npos, bytes.find("Reginald"));
        std::vector<char> plain(row.value.size());
        const auto size = static_cast<std::int32_t>(row.value.size());
        const std::int32_t length = cipher.Decrypt(row.value.data(), size, nullptr, 0, false);
        ASSERT_GE(length, 0);
        ASSERT_EQ(0, cipher.Decrypt(row.value.data(), size, plain.data(), length, false));
        const std::string text(plain.data(), static_cast<std::size_t>(length));
        EXPECT_TRUE(text == secret || text == "0" || text.empty()) << row.key << " = " << text;
    }
    // Nothing of the values in the file's bytes either (the log has been checkpointed at close).
    const std::vector<char> file = FileBytes();
    EXPECT_EQ(file.end(), std::search(file.begin(), file.end(), secret, secret + std::strlen(secret)));
}

TEST_F(PrefsDBTest, WithoutCommitsNothingReachesTheFile) {
    {
        TPrefsDB db(false, Path());
        db.SetString("name", "Ada", 0, true);
        db.Commit();
        EXPECT_EQ(TString("Ada"), db.GetString("name", "", 0));
    }
    EXPECT_FALSE(std::filesystem::exists(mPath));
    {
        TPrefsDB db(true, Path());
        db.SetString("name", "Kept", 0, true);
    }
    {
        TPrefsDB db(false, Path());
        db.SetString("name", "Dropped", 0, true);
        db.SetString("name", "Dropped", 1, true);
        db.DeleteUser(0);
    }
    TPrefsDB db(true, Path());
    EXPECT_EQ(1, db.GetUserCount());
    EXPECT_EQ(TString("Kept"), db.GetString("name", "", 0));
}

// Commits off means the file is only read: not switched to WAL, no schema written into an empty file, no journal
// files left beside it, and no write lock that would keep a committing instance waiting.
TEST_F(PrefsDBTest, WithoutCommitsAnExistingFileIsOnlyRead) {
    const auto listing = [this] {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(mFolder)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    };
    std::ofstream(mPath, std::ios::binary).flush();  // an existing empty file
    {
        TPrefsDB db(false, Path());
        db.SetString("name", "Ada", 0, true);
        EXPECT_EQ(TString("Ada"), db.GetString("name", "", 0));
    }
    EXPECT_TRUE(FileBytes().empty());
    EXPECT_EQ(listing(), std::vector<std::string>{"prefsdb.dat"});

    {
        TPrefsDB db(true, Path());
        db.SetString("name", "Kept", 0, true);
    }
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(mPath.c_str(), &raw));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(raw, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr));
        sqlite3_close(raw);
    }
    const std::vector<char> before = FileBytes();
    SetSetting("installkey", "/Games/Another");  // setting up a new installation writes
    {
        TPrefsDB db(false, Path());
        db.SetString("name", "Dropped", 0, true);
        EXPECT_EQ(TString("Dropped"), db.GetString("name", "", 0));
    }
    EXPECT_EQ(before, FileBytes());
    EXPECT_EQ(listing(), std::vector<std::string>{"prefsdb.dat"});
    {
        TPrefsDB reader(false, Path());
        reader.SetString("name", "Dropped", 0, true);
        TPrefsDB writer(true, Path(), 200);
        writer.SetString("other", "Committed", TPrefsDB::kGlobal, true);
        EXPECT_FALSE(writer.IsDetached());
        EXPECT_EQ(TString("Dropped"), reader.GetString("name", "", 0));
    }
    SetSetting("installkey", "/Games/Brassmoor");
    TPrefsDB check(false, Path());
    EXPECT_EQ(TString("Kept"), check.GetString("name", "", 0));
    SetSetting("installkey", "/Games/Another");
    TPrefsDB other(false, Path());
    EXPECT_EQ(TString("Committed"), other.GetString("other", "", TPrefsDB::kGlobal));
    EXPECT_EQ(TString(""), other.GetString("name", "", 0));
}

TEST_F(PrefsDBTest, ValuesThatDoNotDecipherReadAsMissing) {
    {
        TPrefsDB db(true, Path());
        db.SetString("name", "Ada", 0, true);
        db.SetString("level", "7", 0, true);
    }
    {
        // One value damaged in place, one replaced by whole blocks that are not ours.
        sqlite3* raw = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(mPath.c_str(), &raw));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(raw,
                                          "UPDATE uservalues SET value=substr(value, 1, 5) WHERE key='name';"
                                          "UPDATE uservalues SET value=zeroblob(16) WHERE key='level';",
                                          nullptr, nullptr, nullptr));
        sqlite3_close(raw);
    }
    TPrefsDB db(true, Path());
    EXPECT_EQ(TString("nobody"), db.GetString("name", "nobody", 0));
    EXPECT_EQ(1, db.GetInt("level", 1, 0));
    db.SetCurrentUser(0);
    EXPECT_EQ(TString("nobody"), db.GetString("name", "nobody", TPrefsDB::kCurrentUser));
    EXPECT_TRUE(db.GetValues(0).empty());
}

TEST_F(PrefsDBTest, DamagedFileIsLeftAloneAndTheSessionRunsInMemory) {
    {
        std::ofstream out(mPath, std::ios::binary);
        out << "this is not a database, but somebody's saved file" << std::string(5000, 'x');
    }
    const std::vector<char> before = FileBytes();
    {
        TPrefsDB db(true, Path());
        EXPECT_TRUE(db.IsDetached());
        db.SetString("name", "Ada", 0, true);
        EXPECT_EQ(TString("Ada"), db.GetString("name", "", 0));
        EXPECT_EQ(1, db.GetUserCount());
    }
    EXPECT_EQ(before, FileBytes());

    // Databases of another shape are not ours either, and are not written to.
    for (const char* schema :
         {"CREATE TABLE metaglobals(a); CREATE TABLE install(a); CREATE TABLE globals(a);"
          "CREATE TABLE users(a); CREATE TABLE uservalues(a);",
          "CREATE TABLE users(id INTEGER PRIMARY KEY, name TEXT); INSERT INTO users VALUES(1, 'x');"}) {
        std::filesystem::remove(mPath);
        sqlite3* raw = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(mPath.c_str(), &raw));
        ASSERT_EQ(SQLITE_OK, sqlite3_exec(raw, schema, nullptr, nullptr, nullptr));
        sqlite3_close(raw);
        const std::vector<char> foreign = FileBytes();
        {
            TPrefsDB db(true, Path());
            EXPECT_TRUE(db.IsDetached());
            db.SetString("name", "Ada", 0, true);
        }
        EXPECT_EQ(foreign, FileBytes());
    }
}

TEST_F(PrefsDBTest, InstallFileNamesTheInstallation) {
    // Its content, lower-cased and enciphered, is the installation key; the program folder no longer counts.
    SetInstallFile("Retail-Edition\n");
    {
        TPrefsDB db(true);  // "user:prefsdb.dat" below the user data folder
        db.SetString("name", "Ada", 0, true);
    }
    ASSERT_TRUE(std::filesystem::exists(mPath));
    const TString retailKey = TCipher(kKey).EncryptString("retail-edition\n");
    const std::vector<Row> rows = RawRows("SELECT key, keycheck FROM install");
    ASSERT_EQ(1u, rows.size());
    EXPECT_EQ(retailKey.CStr(), rows[0].key);

    SetSetting("installkey", "/elsewhere");
    SetInstallFile("RETAIL-edition\n");
    {
        TPrefsDB db(true);
        EXPECT_EQ(TString("Ada"), db.GetString("name", "", 0));
    }
    // An empty file reuses the installation used last, whichever that was.
    SetInstallFile(nullptr);
    {
        TPrefsDB db(true);
        EXPECT_EQ(0, db.GetUserCount());
        db.SetString("name", "Bo", 0, true);
    }
    SetInstallFile("");
    {
        TPrefsDB db(true);
        EXPECT_EQ(TString("Bo"), db.GetString("name", "", 0));
    }
    SetInstallFile("Retail-Edition\n");
    { TPrefsDB db(true); }
    SetInstallFile("");
    TPrefsDB db(true);
    EXPECT_EQ(TString("Ada"), db.GetString("name", "", 0));
    EXPECT_EQ(2u, RawRows("SELECT key, keycheck FROM install").size());
}

TEST_F(PrefsDBTest, EmptyInstallFileWithoutLastKeyIsUnknown) {
    SetInstallFile("");
    {
        TPrefsDB db(true, Path());
        db.SetInt("fullscreen", 1, TPrefsDB::kGlobal, true);
    }
    const std::vector<Row> install = RawRows("SELECT key, keycheck FROM install");
    ASSERT_EQ(1u, install.size());
    EXPECT_EQ("unknown", install[0].key);
    const std::vector<Row> last = RawRows("SELECT key, value FROM metaglobals");
    ASSERT_EQ(1u, last.size());
    EXPECT_EQ(std::string("unknown", 8), std::string(last[0].value.begin(), last[0].value.end()));
}

TEST_F(PrefsDBTest, AnotherEncryptionKeyNeverOverwritesSavedValues) {
    // An empty "install.txt" makes a run under another key land on the same installation.
    SetInstallFile("");
    {
        TPrefsDB db(true, Path());
        db.SetString("name", "Ada", 0, true);
        db.SetString("soundlevel", "300", TPrefsDB::kGlobal, true);
    }
    const std::vector<char> before = FileBytes();
    for (const char* otherKey : {"0therGameKey", ""}) {
        SetSetting("encryptionkey", otherKey);
        TPrefsDB db(true, Path());
        EXPECT_TRUE(db.IsDetached());
        EXPECT_EQ(0, db.GetUserCount());
        EXPECT_EQ(750, db.GetInt("soundlevel", 750, TPrefsDB::kGlobal));
        db.SetString("name", "Mallory", 0, true);
        db.SetInt("soundlevel", 750, TPrefsDB::kGlobal, true);
        EXPECT_EQ(TString("Mallory"), db.GetString("name", "", 0));  // the session still works
    }
    EXPECT_EQ(before, FileBytes());

    SetSetting("encryptionkey", kKey);
    TPrefsDB db(true, Path());
    EXPECT_FALSE(db.IsDetached());
    EXPECT_EQ(TString("Ada"), db.GetString("name", "", 0));
    EXPECT_EQ(300, db.GetInt("soundlevel", 750, TPrefsDB::kGlobal));
}

TEST_F(PrefsDBTest, TwoInstancesWaitForEachOtherAndCorruptNothing) {
    TPrefsDB a(true, Path(), 100);
    a.SetString("name", "Ada", 0, true);
    a.SetString("pending", "1", TPrefsDB::kGlobal, false);  // a now holds the write lock until it commits

    TPrefsDB b(true, Path(), 100);
    EXPECT_FALSE(b.IsDetached());
    EXPECT_EQ(TString("Ada"), b.GetString("name", "", 0));
    EXPECT_EQ(TString("none"), b.GetString("pending", "none", TPrefsDB::kGlobal));  // not committed yet
    b.SetString("fromb", "x", TPrefsDB::kGlobal, true);  // busy past the timeout: dropped, logged
    EXPECT_EQ(TString("none"), b.GetString("fromb", "none", TPrefsDB::kGlobal));

    a.Commit();
    EXPECT_EQ(TString("1"), b.GetString("pending", "none", TPrefsDB::kGlobal));
    b.SetString("fromb", "x", TPrefsDB::kGlobal, true);
    EXPECT_EQ(TString("x"), a.GetString("fromb", "", TPrefsDB::kGlobal));
}

// Runs body in a child process that never returns into the test.
template <class Body>
pid_t Spawn(Body body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        body();
        ::_exit(0);
    }
    return pid;
}

TEST_F(PrefsDBTest, TwoProcessesCommittingAtOnceKeepEveryCommit) {
    constexpr int kCommits = 60;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = Spawn([&, c] {
            // A generous busy time-out: on a loaded machine one writer can hold the lock for seconds.
            TPrefsDB db(true, Path(), 60000);
            for (int i = 0; i < kCommits; ++i) {
                db.SetInt(TString::Format("p%d_%d", c, i), i, c, false);
                db.SetInt("shared", i, TPrefsDB::kGlobal, true);
            }
        });
        ASSERT_GT(children[c], 0);
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    TPrefsDB db(true, Path());
    EXPECT_EQ(2, db.GetUserCount());
    for (int c = 0; c < 2; ++c) {
        for (int i = 0; i < kCommits; ++i) EXPECT_EQ(i, db.GetInt(TString::Format("p%d_%d", c, i), -1, c));
    }
    EXPECT_EQ(kCommits - 1, db.GetInt("shared", -1, TPrefsDB::kGlobal));
}

// Instances that open a new file at the same moment wait for one another: none falls back to memory only.
TEST_F(PrefsDBTest, ManyProcessesOpeningANewFileAtOnceAllKeepTheFile) {
    constexpr int kChildren = 8;
    for (int round = 0; round < 4; ++round) {
        std::filesystem::remove(mPath);
        std::filesystem::remove(mPath + "-wal");
        std::filesystem::remove(mPath + "-shm");
        int gate[2];
        ASSERT_EQ(0, ::pipe(gate));
        pid_t children[kChildren];
        for (int c = 0; c < kChildren; ++c) {
            children[c] = Spawn([&, c] {
                ::close(gate[1]);
                char byte = 0;
                if (::read(gate[0], &byte, 1) != 0) ::_exit(2);  // released together when the gate closes
                TPrefsDB db(true, Path(), 60000);
                if (db.IsDetached()) ::_exit(1);
                db.SetInt("id", c, c, true);
            });
            ASSERT_GT(children[c], 0);
        }
        ::close(gate[0]);
        ::close(gate[1]);
        for (pid_t child : children) {
            int status = 0;
            ASSERT_EQ(child, ::waitpid(child, &status, 0));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        TPrefsDB db(true, Path());
        ASSERT_EQ(kChildren, db.GetUserCount()) << "round " << round;
        for (int c = 0; c < kChildren; ++c) EXPECT_EQ(c, db.GetInt("id", -1, c)) << "round " << round;
    }
}

// A process killed at any moment, also halfway through a commit, leaves every earlier commit whole and nothing of
// the interrupted one but all of it or none of it.
TEST_F(PrefsDBTest, KilledDuringACommitLosesNothingCommitted) {
    constexpr int kValues = 400;
    const std::string filler(120, '#');
    for (const int delayUs : {0, 100, 300, 1000, 3000}) {
        int fds[2];
        ASSERT_EQ(0, ::pipe(fds));
        const pid_t child = Spawn([&] {
            ::close(fds[0]);
            TPrefsDB db(true, Path());
            for (int round = 1;; ++round) {
                for (int i = 0; i < kValues; ++i) {
                    db.SetString(TString::Format("v%d", i), TString::Format("%d:%s", round, filler.c_str()), i % 3,
                                 false);
                }
                const int starting = -round;
                if (::write(fds[1], &starting, sizeof starting) != sizeof starting) ::_exit(1);
                db.Commit();
                if (::write(fds[1], &round, sizeof round) != sizeof round) ::_exit(1);
            }
        });
        ASSERT_GT(child, 0);
        ::close(fds[1]);
        // Wait until two rounds are committed and the third commit has begun, then kill.
        int lastCommitted = 0;
        int message = 0;
        while (::read(fds[0], &message, sizeof message) == sizeof message) {
            if (message > 0) lastCommitted = message;
            if (message == -3) break;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(child, ::waitpid(child, &status, 0));
        ASSERT_TRUE(WIFSIGNALED(status));
        while (::read(fds[0], &message, sizeof message) == sizeof message) {
            if (message > 0) lastCommitted = message;
        }
        ::close(fds[0]);
        ASSERT_GE(lastCommitted, 2);

        const std::vector<Row> check = RawRows("SELECT 'check', CAST(quick_check AS BLOB) FROM pragma_quick_check");
        ASSERT_EQ(1u, check.size());
        EXPECT_EQ("ok", std::string(check[0].value.begin(), check[0].value.end()));
        TPrefsDB db(true, Path());
        EXPECT_FALSE(db.IsDetached());
        ASSERT_EQ(3, db.GetUserCount());
        const int round = db.GetString("v0", "", 0).ToInt();
        EXPECT_TRUE(round == lastCommitted || round == lastCommitted + 1)
            << "round " << round << " after commit " << lastCommitted << ", delay " << delayUs;
        for (int i = 0; i < kValues; ++i) {
            ASSERT_EQ(TString::Format("%d:%s", round, filler.c_str()),
                      db.GetString(TString::Format("v%d", i), "", i % 3))
                << "value " << i << ", delay " << delayUs;
        }
    }
}

// A commit (each minute and after each scene change, on the game's main thread) waits for no disk sync, which a
// busy disk can make last a tenth of a second; what it commits is in the file for the next reader all the same.
TEST_F(PrefsDBTest, ACommitWaitsForNoDiskSyncAndTheNextReaderFindsIt) {
    TPrefsDB db(true, Path());
    db.SetString("level", "11", TPrefsDB::kGlobal, false);
    db.Commit();
    for (const char* level : {"12", "13"}) {
        db.SetString("level", level, TPrefsDB::kGlobal, false);
        const int before = gDiskSyncs.load();
        db.Commit();
        EXPECT_EQ(gDiskSyncs.load(), before) << "committing level " << level;
        EXPECT_EQ(std::string(TPrefsDB(false, Path()).GetString("level", "", TPrefsDB::kGlobal).CStr()), level);
    }
}

// The log a session writes to starts with a synced header; the start-up takes that wait, not the first commit in
// play, on a file an earlier session left (its log gone with it).
TEST_F(PrefsDBTest, TheFirstCommitOnAFileAnEarlierSessionLeftWaitsForNoDiskSync) {
    { TPrefsDB(true, Path()).SetString("level", "11", TPrefsDB::kGlobal, true); }
    ASSERT_FALSE(std::filesystem::exists(mPath + "-wal"));
    TPrefsDB db(true, Path());
    db.SetString("level", "12", TPrefsDB::kGlobal, false);
    const int before = gDiskSyncs.load();
    db.Commit();
    EXPECT_EQ(gDiskSyncs.load(), before);
    EXPECT_EQ(std::string(TPrefsDB(false, Path()).GetString("level", "", TPrefsDB::kGlobal).CStr()), "12");
}

TEST_F(PrefsDBTest, LogsAMissingKeyAndNeverTheKey) {
    InitDebugLog(mFolder.c_str());
    SetSetting("encryptionkey", "");
    { TPrefsDB db(true, Path()); }
    SetSetting("encryptionkey", kKey);
    {
        TPrefsDB db(true, Path());  // another installation row, since the key makes the installation key
        db.SetString("name", "Ada", 0, true);
        db.SetString("x", "y", -9, true);
    }
    {
        std::ofstream out(mPath, std::ios::binary | std::ios::trunc);
        out << std::string(4096, 'z');
    }
    { TPrefsDB db(true, Path()); }
    const std::string log = [&] {
        std::ifstream in(GetLogFileName().CStr());
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }();
    InitDebugLog(nullptr);
    EXPECT_NE(std::string::npos, log.find("ERROR: No encryption key set before TPrefsDB construction!"));
    EXPECT_NE(std::string::npos, log.find("left as it is"));
    EXPECT_EQ(std::string::npos, log.find("Br4ssm00r"));
}

}  // namespace
}  // namespace TS50
