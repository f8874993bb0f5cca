#include "core/prefs/prefsdb.h"

#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/file.h"
#include "core/file/filenames.h"
#include "host/os/files.h"

namespace TS50 {

namespace {

std::atomic<TPrefsDB::TWriteListener> gWriteListener{nullptr};

// Enciphered into each installation row: a value under another key fails to decipher to it.
constexpr char kKeyCheckText[] = "prefsdb key check";
// Far more players than any game shows; keeps a stray index from appending millions of rows.
constexpr int kMaxUsers = 65536;

constexpr const char* kSchema[] = {
    "CREATE TABLE IF NOT EXISTS metaglobals(key TEXT PRIMARY KEY NOT NULL, value BLOB NOT NULL)",
    "CREATE TABLE IF NOT EXISTS install(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, keycheck BLOB)",
    "CREATE TABLE IF NOT EXISTS globals(install INTEGER NOT NULL REFERENCES install(id) ON DELETE CASCADE,"
    " key TEXT NOT NULL, value BLOB NOT NULL, PRIMARY KEY(install, key))",
    "CREATE TABLE IF NOT EXISTS users(id INTEGER PRIMARY KEY,"
    " install INTEGER NOT NULL REFERENCES install(id) ON DELETE CASCADE, position INTEGER NOT NULL)",
    "CREATE INDEX IF NOT EXISTS users_by_position ON users(install, position)",
    "CREATE TABLE IF NOT EXISTS uservalues(user INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
    " key TEXT NOT NULL, value BLOB NOT NULL, PRIMARY KEY(user, key))",
};

// Every column the code uses; a database of another shape fails to prepare it.
constexpr const char* kShapeCheck[] = {
    "SELECT key, value FROM metaglobals LIMIT 0",      "SELECT id, key, keycheck FROM install LIMIT 0",
    "SELECT install, key, value FROM globals LIMIT 0", "SELECT id, install, position FROM users LIMIT 0",
    "SELECT user, key, value FROM uservalues LIMIT 0",
};

// One prepared statement, finalised with the object.
class TStatement {
public:
    TStatement(sqlite3* db, const char* sql) {
        if (db == nullptr || sqlite3_prepare_v2(db, sql, -1, &mStmt, nullptr) != SQLITE_OK) mStmt = nullptr;
    }
    ~TStatement() { sqlite3_finalize(mStmt); }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;

    bool Ok() const { return mStmt != nullptr; }
    TStatement& Bind(int index, std::int64_t value) {
        if (mStmt) sqlite3_bind_int64(mStmt, index, value);
        return *this;
    }
    TStatement& Bind(int index, const TString& text) {
        if (mStmt) sqlite3_bind_text(mStmt, index, text.CStr(), text.ByteLength(), SQLITE_TRANSIENT);
        return *this;
    }
    TStatement& BindBlob(int index, const void* data, int size) {
        if (mStmt) sqlite3_bind_blob(mStmt, index, data, size, SQLITE_TRANSIENT);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return mStmt ? sqlite3_step(mStmt) : SQLITE_ERROR; }
    bool Run() { return Step() == SQLITE_DONE; }
    std::int64_t Int(int column) { return sqlite3_column_int64(mStmt, column); }
    bool IsNull(int column) { return sqlite3_column_type(mStmt, column) == SQLITE_NULL; }
    const void* Blob(int column) { return sqlite3_column_blob(mStmt, column); }
    int Bytes(int column) { return sqlite3_column_bytes(mStmt, column); }

private:
    sqlite3_stmt* mStmt = nullptr;
};

// Text up to the first zero byte.
TString TextOf(const char* bytes, int size) {
    const void* zero = std::memchr(bytes, 0, static_cast<std::size_t>(size));
    return TString(bytes, zero ? static_cast<std::int32_t>(static_cast<const char*>(zero) - bytes) : size);
}

// Another connection holds the file; a later try may succeed.
bool IsBusyCode(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

// The disk refused to take more, or to read or write at all: nothing says the file is damaged.
bool IsDiskCode(int code) { return (code & 0xff) == SQLITE_FULL || (code & 0xff) == SQLITE_IOERR; }

bool IsDiskFull(int code, int systemError) {
    return (code & 0xff) == SQLITE_FULL || systemError == ENOSPC || systemError == EDQUOT;
}

// An SQLite URI that opens the file read-only. With no "-wal" file beside it, nothing is waiting to be moved into
// the file and nobody holds it open in WAL mode, so it is opened as immutable: SQLite then creates no "-wal" and
// "-shm" files of its own next to it.
std::string ReadOnlyUri(const TString& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char* p = path.CStr(); *p; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (plain || std::strchr("/-._~", c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0x0F];
        }
    }
    uri += "?mode=ro";
    // An empty log holds nothing either (a start on a full disk may leave one behind).
    host::MappedFile log;
    const std::string logPath = std::string(path.CStr()) + "-wal";
    if (!host::PathExists(logPath) || (log.Open(logPath) && log.Size() == 0)) uri += "&immutable=1";
    return uri;
}

TString DefaultDiskPath() {
    const TFileLocator locator = ResolveFileName("user:prefsdb.dat", false);
    return locator.kind == TFileLocator::kDiskPath ? locator.path : TString();
}

// False when "install.txt" does not exist; else its whole content.
bool ReadInstallFile(TString& content) {
    content = TString();
    if (!FileExists("install.txt")) return false;
    std::string data;
    if (ReadWholeFile("install.txt", data)) content = TString(data.data(), static_cast<std::int32_t>(data.size()));
    return true;
}

// A copy in memory of what the connection holds; SQLITE_DONE when *memory holds it (else *memory is null).
int CopyToMemory(sqlite3* from, sqlite3** memory) {
    *memory = nullptr;
    int code = sqlite3_open(":memory:", memory);
    sqlite3_backup* copy = code == SQLITE_OK ? sqlite3_backup_init(*memory, "main", from, "main") : nullptr;
    code = copy ? sqlite3_backup_step(copy, -1) : SQLITE_ERROR;
    sqlite3_backup_finish(copy);
    if (code != SQLITE_DONE) {
        sqlite3_close(*memory);
        *memory = nullptr;
    }
    return code;
}

}  // namespace

bool TPrefsDB::TExactLess::operator()(const TString& a, const TString& b) const {
    return std::strcmp(a.CStr(), b.CStr()) < 0;
}

TPrefsDB::TPrefsDB(bool commitEnabled, const TString& diskPath, int busyTimeoutMs)
    : TCipher(GetSetting("encryptionkey")),
      mKey(GetSetting("encryptionkey")),
      mCommitEnabled(commitEnabled),
      mBusyTimeoutMs(busyTimeoutMs) {
    if (mKey.IsEmpty()) DebugOut("ERROR: No encryption key set before TPrefsDB construction!");
    const TString path = diskPath.IsEmpty() ? DefaultDiskPath() : diskPath;
    const char* reason = "the user data folder is not known";
    bool ok = path.IsNotEmpty() && OpenFile(path, busyTimeoutMs, reason);
    if (ok) {
        mLastError = SQLITE_OK;
        switch (SetUp()) {
            case kSetUpDone:
                if (mCommitEnabled) StartLog();
                break;
            case kSetUpOtherKey:
                reason = "this installation's preferences were saved under another encryption key";
                ok = false;
                break;
            case kSetUpFailed:
                reason = "the preferences file is busy or cannot be written";
                ok = false;
                break;
        }
    }
    if (!ok && mCommitEnabled && IsDiskCode(mLastError)) {
        // The disk takes nothing: the saved players stay as they are, and this session plays on a copy of them.
        mSaveFailure = IsDiskFull(mLastError, mLastSystemError) ? TSaveFailure::kDiskFull : TSaveFailure::kCannotWrite;
        DebugOut(
            TString::Format("Preferences: \"user:prefsdb.dat\" cannot be written (%s); it is left as it is, "
                            "and this session's progress is kept in memory until a commit can write it",
                            mSaveFailure == TSaveFailure::kDiskFull ? "the disk is full" : "a disk error"));
        if (mDb != nullptr) {
            if (!sqlite3_get_autocommit(mDb)) Exec("ROLLBACK");
            sqlite3_close(mDb);
            mDb = nullptr;
        }
        if (CopyIntoMemory(path)) {
            mReopenPath = path;
            return;
        }
        reason = "the preferences file cannot be read either";
    }
    if (!ok) Detach(reason);
}

TPrefsDB::~TPrefsDB() { Close(); }

void TPrefsDB::Close() {
    if (mDb == nullptr) return;
    if (mCommitEnabled) Commit();
    if (mFileDb != nullptr || (mReopenPath.IsNotEmpty() && !mPending.empty())) {
        DebugOut(TString::Format("Preferences: the %d values written since the last save never reached the file",
                                 static_cast<int>(mPending.size())));
    }
    if (mFileDb != nullptr) {
        if (!sqlite3_get_autocommit(mFileDb)) sqlite3_exec(mFileDb, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(mFileDb);
        mFileDb = nullptr;
    }
    if (!sqlite3_get_autocommit(mDb)) Exec("ROLLBACK");
    sqlite3_close(mDb);
    mDb = nullptr;
}

void TPrefsDB::LogFailure(const char* what) {
    mLastError = mDb ? sqlite3_extended_errcode(mDb) : SQLITE_ERROR;
    mLastSystemError = mDb ? sqlite3_system_errno(mDb) : 0;
    if (mQuiet) return;
    DebugOut(TString::Format("Preferences: %s failed: %s", what, mDb ? sqlite3_errmsg(mDb) : "no database"));
}

bool TPrefsDB::Exec(const char* sql) {
    return mDb != nullptr && sqlite3_exec(mDb, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool TPrefsDB::OpenFile(const TString& path, int busyTimeoutMs, const char*& reason) {
    // Some steps answer "busy" at once instead of waiting in SQLite's busy handler (switching a new file to WAL
    // turns a read into a write, which SQLite never waits for), so an instance that merely met another one opening
    // the same file tries the whole open again until the busy time-out has passed.
    using TClock = std::chrono::steady_clock;
    const TClock::time_point deadline = TClock::now() + std::chrono::milliseconds(std::max(busyTimeoutMs, 0));
    for (int pauseMs = 1;; pauseMs = std::min(pauseMs * 2, 20)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now()).count();
        const TOpenResult result = TryOpenFile(path, static_cast<int>(std::max<std::int64_t>(left, 0)), reason);
        if (result == kOpenDone) {
            sqlite3_busy_timeout(mDb, busyTimeoutMs);
            return true;
        }
        if (result == kOpenBusy && TClock::now() + std::chrono::milliseconds(pauseMs) < deadline) {
            sqlite3_close(mDb);
            mDb = nullptr;
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
            continue;
        }
        if (result == kOpenBusy) reason = "the preferences file is busy";
        return false;
    }
}

TPrefsDB::TOpenResult TPrefsDB::TryOpenFile(const TString& path, int busyTimeoutMs, const char*& reason) {
    // Without commits nothing may reach the disk: a missing file is not created and an existing one is only read.
    const int flags =
        mCommitEnabled ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE : SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    if (sqlite3_open_v2(mCommitEnabled ? path.CStr() : ReadOnlyUri(path).c_str(), &mDb, flags, nullptr) != SQLITE_OK) {
        const bool missing = !mCommitEnabled && sqlite3_errcode(mDb) == SQLITE_CANTOPEN;
        mLastError = sqlite3_extended_errcode(mDb);
        mLastSystemError = sqlite3_system_errno(mDb);
        sqlite3_close(mDb);
        mDb = nullptr;
        reason = missing ? nullptr : "the preferences file cannot be opened";
        return kOpenFailed;
    }
    sqlite3_busy_timeout(mDb, busyTimeoutMs);
    // Taken right after the failing step, before a rollback or finalize could overwrite the error. A disk that
    // takes nothing more fails even the first read of a file in WAL mode, which is not a damaged file. The caller
    // logs the reason once: SQLite's own words name its step ("disk I/O error" on a full disk), or nothing at all
    // for a check that ran and found damage ("not an error").
    auto failed = [&](const char* why, int code) {
        reason = why;
        mLastError = code;
        mLastSystemError = sqlite3_system_errno(mDb);
        if (IsDiskCode(code)) {
            reason = IsDiskFull(code, mLastSystemError) ? "the disk is full" : "the preferences file cannot be written";
        }
        return IsBusyCode(code) ? kOpenBusy : kOpenFailed;
    };
    {
        TStatement check(mDb, "PRAGMA quick_check");
        const int step = check.Step();
        const bool readable =
            step == SQLITE_ROW && TextOf(static_cast<const char*>(check.Blob(0)), check.Bytes(0)) == TString("ok");
        if (!readable) {
            return failed("the preferences file is damaged or not a preferences database",
                          step == SQLITE_ROW ? SQLITE_CORRUPT : sqlite3_errcode(mDb));
        }
    }
    // Nothing is written to a database of another shape, not even the journal mode.
    if (!HasOwnShape(true)) {
        return failed("the preferences file is damaged or not a preferences database", sqlite3_errcode(mDb));
    }
    if (!mCommitEnabled) {
        // Read once into memory, so that writes stay there and no lock on the file outlives the construction.
        sqlite3* memory = nullptr;
        int code = CopyToMemory(mDb, &memory);
        if (code != SQLITE_DONE) {
            return failed("the preferences file cannot be read", code);
        }
        sqlite3_close(mDb);
        mDb = memory;
        code = CreateSchema();
        return code == SQLITE_OK ? kOpenDone : failed("the preferences cannot be kept", code);
    }
    // WAL: a commit is atomic, and readers of other instances are not blocked by a writer. synchronous=NORMAL: a
    // commit is in the file once written, which the game's own crash cannot take back, and waits for no disk sync
    // (a sync waits for whatever else the disk has queued, and the game commits in play, after every scene change);
    // only a crash of the system may lose the commits since the log's last sync, and none leaves the file damaged.
    // The log still syncs at its start and at its checkpoints.
    int code = SQLITE_OK;
    if (!Exec("PRAGMA journal_mode=WAL") || !Exec("PRAGMA synchronous=NORMAL") ||
        (code = CreateSchema()) != SQLITE_OK) {
        return failed("the preferences file is busy or cannot be written",
                      code != SQLITE_OK ? code : sqlite3_errcode(mDb));
    }
    return kOpenDone;
}

void TPrefsDB::StartLog() {
    // Rewriting a header field as it stands starts the log, whose header is synced, here in the start-up and not in
    // the first commit in play. Nothing depends on it: on failure that commit syncs as before.
    std::int64_t version = 0;
    {
        TStatement read(mDb, "PRAGMA user_version");
        if (read.Step() == SQLITE_ROW) version = read.Int(0);
    }
    Exec(TString::Format("PRAGMA user_version=%lld", static_cast<long long>(version)).CStr());
}

bool TPrefsDB::HasOwnShape(bool emptyIsOwn) {
    std::int64_t tables = 0;
    {
        TStatement count(mDb, "SELECT count(*) FROM sqlite_master");
        if (count.Step() != SQLITE_ROW) return false;
        tables = count.Int(0);
    }
    if (tables == 0) return emptyIsOwn;
    for (const char* sql : kShapeCheck) {
        if (!TStatement(mDb, sql).Ok()) return false;
    }
    return true;
}

int TPrefsDB::CreateSchema() {
    if (!Exec("PRAGMA foreign_keys=ON")) return sqlite3_errcode(mDb);
    // The count is read and finished before any write: a read still open would hold a stale snapshot.
    if (HasOwnShape(false)) return SQLITE_OK;
    // Created together, so that no instance ever sees half a schema; IF NOT EXISTS for an instance that won.
    bool ok = Exec("BEGIN IMMEDIATE");
    for (const char* sql : kSchema) ok = ok && Exec(sql);
    ok = ok && Exec("COMMIT");
    if (!ok) {
        const int code = sqlite3_errcode(mDb);
        if (!sqlite3_get_autocommit(mDb)) Exec("ROLLBACK");
        return code != SQLITE_OK ? code : SQLITE_ERROR;
    }
    if (HasOwnShape(false)) return SQLITE_OK;
    const int code = sqlite3_errcode(mDb);
    return code != SQLITE_OK ? code : SQLITE_ERROR;
}

void TPrefsDB::Detach(const char* reason) {
    if (reason != nullptr) {
        DebugOut(TString::Format(
            "Preferences: %s; \"user:prefsdb.dat\" is left as it is and preferences are kept for this session only",
            reason));
    }
    if (mDb != nullptr) {
        if (!sqlite3_get_autocommit(mDb)) Exec("ROLLBACK");
        sqlite3_close(mDb);
        mDb = nullptr;
    }
    mDetached = true;
    mInstall = 0;
    if (sqlite3_open(":memory:", &mDb) != SQLITE_OK || CreateSchema() != SQLITE_OK || SetUp() != kSetUpDone) {
        LogFailure("keeping preferences in memory");
        sqlite3_close(mDb);
        mDb = nullptr;
    }
}

bool TPrefsDB::BeginWrite() {
    if (mDb == nullptr) return false;
    if (!sqlite3_get_autocommit(mDb)) return true;  // the open transaction collects every write until Commit
    if (Exec("BEGIN IMMEDIATE")) return true;
    LogFailure("starting a write (another instance may hold the preferences file)");
    return false;
}

void TPrefsDB::Commit() {
    if (!mCommitEnabled || mDb == nullptr) return;
    if (mFileDb != nullptr) {
        SaveAgain();
        return;
    }
    if (mReopenPath.IsNotEmpty()) {
        OpenFileAgain();
        return;
    }
    if (sqlite3_get_autocommit(mDb)) return;
    if (Exec("COMMIT")) {
        // A failure whose values went back to the file's connection, with no copy in memory to hold them, ends with
        // the first commit that reaches the file: the next failure is told again.
        if (mSaveFailure != TSaveFailure::kNone && !mDetached) {
            DebugOut(TString::Format("Preferences: the %d values kept since the failed save are saved",
                                     static_cast<int>(mPending.size())));
            mSaveFailure = TSaveFailure::kNone;
        }
        ForgetPending();
        return;
    }
    // Where SQLite keeps the transaction open (a busy file), the next commit tries it again; a full disk closes it.
    LogFailure("committing the preferences");
    if (LostTransaction()) KeepInMemory(FailureKind());
}

bool TPrefsDB::LostTransaction() const {
    if (mDetached || !mCommitEnabled) return false;
    return IsDiskCode(mLastError) || (!mPending.empty() && sqlite3_get_autocommit(mDb));
}

TPrefsDB::TSaveFailure TPrefsDB::FailureKind() const {
    return IsDiskFull(mLastError, mLastSystemError) ? TSaveFailure::kDiskFull : TSaveFailure::kCannotWrite;
}

void TPrefsDB::KeepInMemory(TSaveFailure why) {
    if (!sqlite3_get_autocommit(mDb)) Exec("ROLLBACK");
    sqlite3* memory = nullptr;
    if (CopyToMemory(mDb, &memory) != SQLITE_DONE) {
        // Nothing left to hold the values in: they are written to the file's connection again, to be committed.
        LogFailure("copying the preferences into memory");
        mQuiet = true;
        for (const TPendingWrite& write : mPending) Apply(write);
        mQuiet = false;
    } else {
        // The file's write lock stays with the session, as between two commits, so that the values are written
        // again over the file as this session left it.
        sqlite3_exec(mDb, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        mFileDb = mDb;
        mDb = memory;
        Exec("PRAGMA foreign_keys=ON");
        for (const TPendingWrite& write : mPending) Apply(write);
        Exec("COMMIT");
    }
    ForgetUserCache();
    mCurrentUser = -2;
    DebugOut(
        TString::Format("Preferences: progress cannot be saved to \"user:prefsdb.dat\" (%s); the session keeps "
                        "the %d values since the last save and writes them at the next commit that succeeds",
                        why == TSaveFailure::kDiskFull ? "the disk is full" : "the disk cannot be written",
                        static_cast<int>(mPending.size())));
    if (mSaveFailure != TSaveFailure::kNone) return;
    mSaveFailure = why;
    if (mSaveFailureListener) mSaveFailureListener(why);
}

void TPrefsDB::SaveAgain() {
    if (!sqlite3_get_autocommit(mDb)) Exec("COMMIT");
    sqlite3* memory = mDb;
    mDb = mFileDb;
    mQuiet = true;
    bool ok = BeginWrite();
    for (const TPendingWrite& write : mPending) ok = ok && Apply(write);
    ok = ok && Exec("COMMIT");
    mQuiet = false;
    if (!ok) {
        if (!sqlite3_get_autocommit(mDb)) Exec("ROLLBACK");
        Exec("BEGIN IMMEDIATE");
        mDb = memory;
        return;
    }
    sqlite3_close(memory);
    mFileDb = nullptr;
    DebugOut(TString::Format("Preferences: the %d values kept since the failed save are saved",
                             static_cast<int>(mPending.size())));
    ForgetPending();
    mSaveFailure = TSaveFailure::kNone;
    ForgetUserCache();
    mCurrentUser = -2;
}

void TPrefsDB::OpenFileAgain() {
    if (!sqlite3_get_autocommit(mDb)) Exec("COMMIT");
    sqlite3* memory = mDb;
    const std::int64_t install = mInstall;
    mDb = nullptr;
    mLastError = SQLITE_OK;
    mQuiet = true;
    // One try that waits for no other instance, as a commit in play must not hold the frame: the open stops at the
    // first read or write the disk refuses, and the next commit tries again.
    const char* reason = nullptr;
    const TOpenResult opened = TryOpenFile(mReopenPath, 0, reason);
    TSetUpResult setUp = kSetUpFailed;
    bool saved = false;
    if (opened == kOpenDone) {
        setUp = SetUp();
        if (setUp == kSetUpDone) {
            saved = BeginWrite();
            for (const TPendingWrite& write : mPending) saved = saved && Apply(write);
            saved = saved && Exec("COMMIT");
        }
    }
    mQuiet = false;
    if (saved) {
        sqlite3_busy_timeout(mDb, mBusyTimeoutMs);
        sqlite3_close(memory);
        mReopenPath = TString();
        mDetached = false;
        mSaveFailure = TSaveFailure::kNone;
        DebugOut(TString::Format(
            "Preferences: \"user:prefsdb.dat\" can be written again; the %d values of this session are saved",
            static_cast<int>(mPending.size())));
        ForgetPending();
        ForgetUserCache();
        mCurrentUser = -2;
        return;
    }
    const int code = mLastError;
    if (mDb != nullptr) {
        if (!sqlite3_get_autocommit(mDb)) Exec("ROLLBACK");
        sqlite3_close(mDb);
    }
    mDb = memory;
    mInstall = install;
    // A disk that still refuses, a busy file or one not there for now: the next commit tries again. A file that is
    // damaged, of another shape or saved under another key is never written.
    const int primary = code & 0xff;
    if (setUp != kSetUpOtherKey &&
        (opened != kOpenFailed || IsDiskCode(code) || IsBusyCode(code) || primary == SQLITE_CANTOPEN)) {
        return;
    }
    DebugOut(TString::Format(
        "Preferences: %s; \"user:prefsdb.dat\" is left as it is and preferences are kept for this session only",
        setUp == kSetUpOtherKey ? "this installation's preferences were saved under another encryption key"
                                : (reason ? reason : "the preferences file cannot be opened")));
    mReopenPath = TString();
    ForgetPending();
}

bool TPrefsDB::CopyIntoMemory(const TString& path) {
    mCommitEnabled = false;
    const char* reason = nullptr;
    const TOpenResult result = TryOpenFile(path, 0, reason);
    mCommitEnabled = true;
    if (result != kOpenDone) {
        sqlite3_close(mDb);
        mDb = nullptr;
        return false;
    }
    mDetached = true;
    if (SetUp() != kSetUpDone) {
        LogFailure("setting up the preferences in memory");
        sqlite3_close(mDb);
        mDb = nullptr;
        return false;
    }
    return true;
}

bool TPrefsDB::ReadLastKey(TString& lastKey) {
    TStatement read(mDb, "SELECT value FROM metaglobals WHERE key='lastkey'");
    if (read.Step() != SQLITE_ROW) return false;
    lastKey = TextOf(static_cast<const char*>(read.Blob(0)), read.Bytes(0));
    return true;
}

TString TPrefsDB::ComputeInstallKey() {
    TString content;
    if (ReadInstallFile(content)) {
        if (content.IsNotEmpty()) {
            content.ToLower();
            return EncryptString(content);
        }
        TString lastKey;
        return ReadLastKey(lastKey) ? lastKey : TString("unknown");
    }
    TString folder = GetSetting("installkey");
    folder.ToLower();
    return EncryptString(folder.IsEmpty() ? TString("unknown") : folder);
}

bool TPrefsDB::KeyCheckMatches(const void* data, int size) {
    const std::int32_t plain = Decrypt(data, size, nullptr, 0, false);
    if (plain != static_cast<std::int32_t>(sizeof kKeyCheckText - 1)) return false;
    char text[sizeof kKeyCheckText] = {};
    return Decrypt(data, size, text, plain, false) == 0 && std::memcmp(text, kKeyCheckText, sizeof text - 1) == 0;
}

std::vector<std::uint8_t> TPrefsDB::Encipher(const TString& text) {
    const std::int32_t length = text.ByteLength();
    std::vector<std::uint8_t> out(static_cast<std::size_t>(length) + 8);
    if (Encrypt(text.CStr(), length, out.data(), static_cast<std::int32_t>(out.size()), false) != 0) return {};
    out.resize(static_cast<std::size_t>(GetLastLength()));
    return out;
}

TPrefsDB::TSetUpResult TPrefsDB::SetUp() {
    const TString installKey = ComputeInstallKey();
    const std::vector<std::uint8_t> keyCheck = Encipher(kKeyCheckText);
    TString lastKey;
    const bool lastKeyCurrent = ReadLastKey(lastKey) && lastKey == installKey;

    // Looks the row up; false when it is missing. An existing check value must decipher under this key.
    bool checkMissing = false;
    auto findRow = [&](TSetUpResult& result) {
        TStatement find(mDb, "SELECT id, keycheck FROM install WHERE key=?1");
        find.Bind(1, installKey);
        if (find.Step() != SQLITE_ROW) return false;
        mInstall = find.Int(0);
        checkMissing = find.IsNull(1);
        result = checkMissing || KeyCheckMatches(find.Blob(1), find.Bytes(1)) ? kSetUpDone : kSetUpOtherKey;
        return true;
    };
    TSetUpResult result = kSetUpDone;
    const bool found = findRow(result);
    if (result != kSetUpDone) return result;
    if (found && !checkMissing && lastKeyCurrent) return kSetUpDone;

    if (!BeginWrite()) return kSetUpFailed;
    std::vector<std::uint8_t> lastKeyBytes(installKey.CStr(), installKey.CStr() + installKey.ByteLength() + 1);
    TStatement setLastKey(mDb, "INSERT OR REPLACE INTO metaglobals(key, value) VALUES('lastkey', ?1)");
    TStatement addRow(mDb, "INSERT OR IGNORE INTO install(key, keycheck) VALUES(?1, ?2)");
    TStatement setCheck(mDb, "UPDATE install SET keycheck=?2 WHERE key=?1 AND keycheck IS NULL");
    bool ok = setLastKey.BindBlob(1, lastKeyBytes.data(), static_cast<int>(lastKeyBytes.size())).Run();
    ok = ok && addRow.Bind(1, installKey).BindBlob(2, keyCheck.data(), static_cast<int>(keyCheck.size())).Run();
    ok = ok && setCheck.Bind(1, installKey).BindBlob(2, keyCheck.data(), static_cast<int>(keyCheck.size())).Run();
    // Another instance may have added the row since the first look.
    ok = ok && findRow(result);
    if (!ok || result != kSetUpDone) {
        if (!ok) LogFailure("setting up this installation's preferences");
        Exec("ROLLBACK");
        return ok ? result : kSetUpFailed;
    }
    // Not Commit: a start that cannot write has no session values to keep yet.
    if (mCommitEnabled && !Exec("COMMIT")) {
        LogFailure("saving this installation's preferences");
        if (!sqlite3_get_autocommit(mDb)) Exec("ROLLBACK");
        return kSetUpFailed;
    }
    return kSetUpDone;
}

TString TPrefsDB::ReadValue(bool global, std::int64_t owner, const TString& key, const TString& defaultValue,
                            bool* found, bool* missing) {
    if (found) *found = false;
    if (missing) *missing = false;
    if (mDb == nullptr || owner == 0) return defaultValue;
    TStatement read(mDb, global ? "SELECT value FROM globals WHERE install=?1 AND key=?2"
                                : "SELECT value FROM uservalues WHERE user=?1 AND key=?2");
    read.Bind(1, owner).Bind(2, key);
    const int step = read.Step();
    if (step != SQLITE_ROW) {
        if (step != SQLITE_DONE) LogFailure("reading a preference");
        if (missing) *missing = step == SQLITE_DONE;
        return defaultValue;
    }
    TString text;
    if (!Decipher(read.Blob(0), read.Bytes(0), key, &text)) return defaultValue;
    if (found) *found = true;
    return text;
}

bool TPrefsDB::Decipher(const void* blob, int size, const TString& key, TString* text) {
    const std::int32_t plain = Decrypt(blob, size, nullptr, 0, false);
    std::vector<char> bytes(plain > 0 ? static_cast<std::size_t>(plain) : 1);
    if (plain < 0 || (plain > 0 && Decrypt(blob, size, bytes.data(), plain, false) != 0)) {
        // Never handed on: a caller could otherwise write garbage back under the right key.
        if (!mLoggedBadValue) {
            DebugOut(TString::Format("Preferences: value \"%s\" cannot be deciphered; its default is used", key));
            mLoggedBadValue = true;
        }
        return false;
    }
    *text = TextOf(bytes.data(), plain);
    return true;
}

std::vector<std::pair<TString, TString>> TPrefsDB::GetValues(int userIndex) {
    std::vector<std::pair<TString, TString>> values;
    const int user = userIndex == kCurrentUser ? GetCurrentUser() : userIndex;
    // As for single values, the current user's are the global values while no user is current.
    const bool global = userIndex == kGlobal || (userIndex == kCurrentUser && user < 0);
    const std::int64_t owner = global ? mInstall : UserId(user, false);
    if (mDb == nullptr || owner == 0) return values;
    TStatement read(mDb, global ? "SELECT key, value FROM globals WHERE install=?1"
                                : "SELECT key, value FROM uservalues WHERE user=?1");
    read.Bind(1, owner);
    int step;
    while ((step = read.Step()) == SQLITE_ROW) {
        const TString key = TextOf(static_cast<const char*>(read.Blob(0)), read.Bytes(0));
        TString value;
        if (Decipher(read.Blob(1), read.Bytes(1), key, &value)) values.emplace_back(key, value);
    }
    if (step != SQLITE_DONE) LogFailure("reading a user's preferences");
    std::sort(values.begin(), values.end(),
              [](const auto& a, const auto& b) { return TExactLess()(a.first, b.first); });
    return values;
}

bool TPrefsDB::WriteValue(bool global, std::int64_t owner, const TString& key, const TString& value) {
    if (owner == 0 || !BeginWrite()) return false;
    const std::vector<std::uint8_t> cipher = Encipher(value);
    TStatement write(mDb, global ? "INSERT OR REPLACE INTO globals(install, key, value) VALUES(?1, ?2, ?3)"
                                 : "INSERT OR REPLACE INTO uservalues(user, key, value) VALUES(?1, ?2, ?3)");
    if (cipher.empty() || !write.Bind(1, owner).Bind(2, key).BindBlob(3, cipher.data(), cipher.size()).Run()) {
        LogFailure("writing a preference");
        return false;
    }
    return true;
}

int TPrefsDB::GetUserCount() {
    TStatement count(mDb, "SELECT count(*) FROM users WHERE install=?1");
    count.Bind(1, mInstall);
    return count.Step() == SQLITE_ROW ? static_cast<int>(count.Int(0)) : 0;
}

std::int64_t TPrefsDB::UserId(int index, bool create) {
    if (mDb == nullptr || index < 0) return 0;
    if (create) {
        if (index >= kMaxUsers) {
            DebugOut(
                TString::Format("Preferences: user %d is beyond the %d users kept; write ignored", index, kMaxUsers));
            return 0;
        }
        // Look up inside the write transaction, so that another instance cannot add the user between the look-up
        // and the insert (the write would otherwise go nowhere).
        if (!BeginWrite()) return 0;
    }
    {
        TStatement find(mDb, "SELECT id FROM users WHERE install=?1 AND position=?2");
        find.Bind(1, mInstall).Bind(2, index);
        if (find.Step() == SQLITE_ROW) return find.Int(0);
    }
    if (!create) return 0;
    std::int64_t id = 0;
    for (int position = GetUserCount(); position <= index; ++position) {
        TStatement add(mDb, "INSERT INTO users(install, position) VALUES(?1, ?2)");
        if (!add.Bind(1, mInstall).Bind(2, position).Run()) {
            LogFailure("adding a user");
            return 0;
        }
        id = sqlite3_last_insert_rowid(mDb);
    }
    return id;
}

TString TPrefsDB::GetString(const TString& key, const TString& defaultValue, int userIndex) {
    if (userIndex == kGlobal) return ReadValue(true, mInstall, key, defaultValue);
    const int current = GetCurrentUser();
    if (userIndex == kCurrentUser || (userIndex >= 0 && userIndex == current)) {
        if (current < 0) return ReadValue(true, mInstall, key, defaultValue);
        if (key != mCurrentUserKey) {
            const auto it = mUserCache.find(key);
            if (it != mUserCache.end() && it->second.IsNotEmpty()) return it->second;
            if (mUserMissing.count(key) != 0) return defaultValue;
        }
        bool found = false;
        bool missing = false;
        const TString value = ReadValue(false, UserId(current, false), key, defaultValue, &found, &missing);
        // Stored values are cached, and so is a name's absence, never a default: that belongs to one call.
        if (found) mUserCache[key] = value;
        if (missing && key != mCurrentUserKey) mUserMissing.insert(key);
        return value;
    }
    if (userIndex < 0 || userIndex >= GetUserCount()) return defaultValue;
    return ReadValue(false, UserId(userIndex, false), key, defaultValue);
}

int TPrefsDB::GetInt(const TString& key, int defaultValue, int userIndex) {
    return GetString(key, TString::Format("%d", defaultValue), userIndex).ToInt();
}

void TPrefsDB::SetWriteListener(TWriteListener listener) { gWriteListener.store(listener); }

void TPrefsDB::SetString(const TString& key, const TString& value, int userIndex, bool commit) {
    const int current = userIndex == kGlobal ? -1 : GetCurrentUser();
    if (TWriteListener listener = gWriteListener.load())
        listener(key, value, userIndex == kCurrentUser ? current : userIndex);
    if (userIndex == kGlobal || (userIndex == kCurrentUser && current < 0)) {
        // Only the current-user key changes whose values are cached (compared as the database compares keys).
        if (std::strcmp(key.CStr(), mCurrentUserKey.CStr()) == 0) {
            mCurrentUser = -2;
            ForgetUserCache();
        }
        Store({false, kGlobal, key, value});
    } else if (userIndex == kCurrentUser || userIndex == current) {
        mUserMissing.erase(key);
        if (Store({false, current, key, value})) {
            mUserCache[key] = value;
        } else {
            mUserCache.erase(key);
        }
    } else if (userIndex >= 0) {
        Store({false, userIndex, key, value});
    } else {
        DebugOut(TString::Format("Preferences: user index %d names no values; write ignored", userIndex));
    }
    if (commit) Commit();
}

bool TPrefsDB::Store(const TPendingWrite& write) {
    mLastError = SQLITE_OK;
    const bool done = Apply(write);
    // A session in memory since its start keeps every write for the file, until the file takes them.
    if (mReopenPath.IsNotEmpty()) {
        if (done) Keep(write);
        return done;
    }
    // Without commits, or in memory only, nothing is written again; a write that was refused (a busy file) is
    // dropped as before.
    if (!mCommitEnabled || mDetached) return done;
    if (done || mFileDb != nullptr) {
        Keep(write);
        return done;
    }
    if (!LostTransaction()) return false;
    Keep(write);
    KeepInMemory(FailureKind());
    return mFileDb != nullptr;
}

void TPrefsDB::Keep(const TPendingWrite& write) {
    if (write.removeUser) {
        // Later writes name users by their new numbers: none of them may take the place of an earlier one.
        mPendingAt.clear();
        mPending.push_back(write);
        return;
    }
    const auto [at, added] = mPendingAt.emplace(std::make_pair(write.user, write.key), mPending.size());
    if (added) {
        mPending.push_back(write);
    } else {
        mPending[at->second].value = write.value;
    }
}

void TPrefsDB::ForgetPending() {
    mPending.clear();
    mPendingAt.clear();
}

bool TPrefsDB::Apply(const TPendingWrite& write) {
    if (write.removeUser) return RemoveUser(write.user);
    if (write.user == kGlobal) return WriteValue(true, mInstall, write.key, write.value);
    return WriteValue(false, UserId(write.user, true), write.key, write.value);
}

void TPrefsDB::SetInt(const TString& key, int value, int userIndex, bool commit) {
    SetString(key, TString::Format("%d", value), userIndex, commit);
}

void TPrefsDB::ForgetUserCache() {
    mUserCache.clear();
    mUserMissing.clear();
}

int TPrefsDB::GetCurrentUser() {
    if (mCurrentUser != -2) return mCurrentUser;
    int index = GetInt(mCurrentUserKey, -1, kGlobal);
    if (index < -1) index = -1;
    mCurrentUser = index;
    ForgetUserCache();
    return index;
}

void TPrefsDB::SetCurrentUser(int index) {
    if (index < -1) index = -1;
    SetInt(mCurrentUserKey, index, kGlobal, false);
    mCurrentUser = index;
    ForgetUserCache();
}

void TPrefsDB::DeleteUser(int index) {
    if (index < 0 || index >= GetUserCount()) return;
    Store({true, index, TString(), TString()});
    // Row numbers moved: cached values may belong to another user now.
    ForgetUserCache();
    mCurrentUser = -2;
    Commit();
}

bool TPrefsDB::RemoveUser(int index) {
    const std::int64_t id = UserId(index, false);
    if (id == 0 || !BeginWrite()) return false;
    // All or nothing inside the open transaction.
    bool ok = Exec("SAVEPOINT deleteuser");
    TStatement values(mDb, "DELETE FROM uservalues WHERE user=?1");
    TStatement user(mDb, "DELETE FROM users WHERE id=?1");
    TStatement renumber(mDb, "UPDATE users SET position=position-1 WHERE install=?1 AND position>?2");
    ok = ok && values.Bind(1, id).Run() && user.Bind(1, id).Run() && renumber.Bind(1, mInstall).Bind(2, index).Run();
    if (ok) {
        Exec("RELEASE deleteuser");
    } else {
        LogFailure("deleting a user");
        Exec("ROLLBACK TO deleteuser");
        Exec("RELEASE deleteuser");
    }
    return ok;
}

}  // namespace TS50
