#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "core/base/tstring.h"
#include "core/file/cipher.h"

struct sqlite3;

namespace TS50 {

// The per-installation and per-user preferences of the game, kept in "user:prefsdb.dat" (an SQLite database).
// One file holds several installations, each found by its installation key; an installation has global values,
// users numbered from 0 by position, each with values of its own, and a current user. Values are stored
// enciphered with the setting "encryptionkey" (raw Blowfish blocks); value names are plain.
//
// User index arguments: -1 the installation's global values, -2 the current user (the global values when no user
// is current), 0 and up a user by number.
//
// Writes go into one open transaction that Commit writes to the file at once, without waiting for the disk, so a
// crash of the game loses only what was never committed (a crash of the system may also lose the latest commits,
// never the file's integrity). The transaction holds the file's write lock until then; another instance's writes wait
// up to the busy timeout and are dropped with a log line after it. A file that cannot be read, or whose installation
// was saved under another encryption key, is left untouched: the session then keeps its preferences in memory only.
//
// A commit or a write that fails for want of disk space or by an I/O error loses SQLite's open transaction. The
// session then goes on in a copy in memory of what the file holds, with every value written since the file's last
// commit; each later commit writes all of them to the file again, and the first that succeeds goes back to the file.
// A file that cannot be opened for writing at start for the same reasons is read into memory as it stands (it is
// never written over until it can be opened for writing, with the same checks as at start), and the session's
// writes stay there: each commit tries that once, without waiting, and the first that succeeds writes every value
// of the session to the file in one commit and goes back to it. A file found damaged or saved under another key by
// then is left alone, and the session stays in memory.
class TPrefsDB : public TCipher {
public:
    // Why the session's values no longer reach the file.
    enum class TSaveFailure { kNone, kDiskFull, kCannotWrite };

    static constexpr int kGlobal = -1;
    static constexpr int kCurrentUser = -2;
    static constexpr int kDefaultBusyTimeoutMs = 3000;

    // commitEnabled false: nothing ever reaches the file; it is read once into memory and the session works on
    // that copy. diskPath empty: "user:prefsdb.dat" through the file layer.
    explicit TPrefsDB(bool commitEnabled, const TString& diskPath = TString(),
                      int busyTimeoutMs = kDefaultBusyTimeoutMs);
    // Commits when enabled (else drops uncommitted writes) and closes the file.
    ~TPrefsDB();
    TPrefsDB(const TPrefsDB&) = delete;
    TPrefsDB& operator=(const TPrefsDB&) = delete;

    // The stored value, or defaultValue when the key, the user or a readable value is missing.
    TString GetString(const TString& key, const TString& defaultValue, int userIndex);
    int GetInt(const TString& key, int defaultValue, int userIndex);
    // Writing to a user at or beyond the user count first appends users without values up to it.
    void SetString(const TString& key, const TString& value, int userIndex, bool commit);
    void SetInt(const TString& key, int value, int userIndex, bool commit);
    // Every readable value of a user (user indices as for GetString), ordered by name in byte order; empty for a
    // user that does not exist. For the scripted playthrough's saved chapter states.
    std::vector<std::pair<TString, TString>> GetValues(int userIndex);

    // -1 when no user is current. The stored index is not checked against the user count.
    int GetCurrentUser();
    // Stores index ("curuser", a global value, not committed); -2 is taken as -1.
    void SetCurrentUser(int index);
    int GetUserCount();
    // Removes a user; later users move down by one. Ignored for an index out of range. Commits when enabled.
    // The stored current-user index is left as it is.
    void DeleteUser(int index);
    // Makes every write so far durable (when commits are enabled).
    void Commit();

    // Hears every SetString and SetInt of any instance before it is stored: the key, the value and the user it
    // goes to (-1 the global values). Null: none. For the scripted playthrough's trace.
    using TWriteListener = void (*)(const TString& key, const TString& value, int userIndex);
    static void SetWriteListener(TWriteListener listener);

    // True while the preferences live in memory only (unreadable file, other key, or the file was busy).
    bool IsDetached() const { return mDetached; }
    // kNone while every commit has reached the file; else why the latest did not (also a failure at start).
    TSaveFailure GetSaveFailure() const { return mSaveFailure; }
    // Hears when the session's values stop reaching the file: once, until a commit reaches it again. Not for a
    // failure at start, which GetSaveFailure answers right after construction.
    void SetSaveFailureListener(std::function<void(TSaveFailure)> listener) {
        mSaveFailureListener = std::move(listener);
    }

private:
    enum TSetUpResult { kSetUpDone, kSetUpOtherKey, kSetUpFailed };
    enum TOpenResult { kOpenDone, kOpenBusy, kOpenFailed };

    // Tries again while another instance holds the file, up to busyTimeoutMs in all.
    bool OpenFile(const TString& path, int busyTimeoutMs, const char*& reason);
    // One try; logs nothing: on failure reason says why in a person's words (null: a read-only session found no
    // file), for the caller's one line.
    TOpenResult TryOpenFile(const TString& path, int busyTimeoutMs, const char*& reason);
    // True when every table and column the code uses is there; an empty database answers emptyIsOwn.
    bool HasOwnShape(bool emptyIsOwn);
    // Creates the tables unless they are there; SQLITE_OK or the error that stopped it.
    int CreateSchema();
    // Finds or adds this installation's row and records "lastkey".
    TSetUpResult SetUp();
    // Starts the session's log at once, so no commit in play waits for its first sync.
    void StartLog();
    // Leaves the file alone and goes on in memory; logs reason unless it is null.
    void Detach(const char* reason);
    void Close();
    bool Exec(const char* sql);
    bool BeginWrite();
    void LogFailure(const char* what);
    bool ReadLastKey(TString& lastKey);
    TString ComputeInstallKey();
    bool KeyCheckMatches(const void* data, int size);
    std::vector<std::uint8_t> Encipher(const TString& text);
    // Row id of a user of this installation; 0 when missing (with create, users are appended up to it).
    std::int64_t UserId(int index, bool create);
    // found: a value was read; missing: the database has no row for it (not set when the read failed).
    TString ReadValue(bool global, std::int64_t owner, const TString& key, const TString& defaultValue,
                      bool* found = nullptr, bool* missing = nullptr);
    // The plain text of a stored value; false (and logged once) when it cannot be deciphered.
    bool Decipher(const void* blob, int size, const TString& key, TString* text);
    void ForgetUserCache();
    bool WriteValue(bool global, std::int64_t owner, const TString& key, const TString& value);

    // One write as the caller asked for it: a value of the global values (user -1) or of a user by number, or the
    // removal of a user. Kept from each commit that reached the file to the next, to be written again.
    struct TPendingWrite {
        bool removeUser;
        int user;
        TString key;
        TString value;
    };
    // Applies the write to the open database; while commits are enabled, keeps it for the next commit. A write
    // that lost the transaction for want of space moves the session into memory, where it is applied.
    bool Store(const TPendingWrite& write);
    // Keeps the write, in place of an earlier one to the same value since the last removal of a user.
    void Keep(const TPendingWrite& write);
    void ForgetPending();
    bool Apply(const TPendingWrite& write);
    bool RemoveUser(int index);
    // Whether the latest failure lost SQLite's transaction (and with it the kept writes).
    bool LostTransaction() const;
    TSaveFailure FailureKind() const;
    // Goes on in memory from what the file holds plus the kept writes, the file's connection kept for the retries.
    void KeepInMemory(TSaveFailure why);
    // Writes every kept value to the file in one commit; on success the session goes back to the file.
    void SaveAgain();
    // Reads the file as it stands into memory, for a session that cannot write it.
    bool CopyIntoMemory(const TString& path);
    // For a session that started in memory on a disk that took nothing: one try to open the file for writing and
    // write every kept value to it in one commit; on success the session goes on with the file.
    void OpenFileAgain();

    TString mKey;
    bool mCommitEnabled;
    sqlite3* mDb = nullptr;
    bool mDetached = false;
    std::int64_t mInstall = 0;  // row id of this installation
    TString mCurrentUserKey = "curuser";
    int mCurrentUser = -2;  // -2: not read yet
    struct TExactLess {     // byte order: an installed collation must not merge two value names
        bool operator()(const TString& a, const TString& b) const;
    };
    struct TPendingLess {
        bool operator()(const std::pair<int, TString>& a, const std::pair<int, TString>& b) const {
            return a.first != b.first ? a.first < b.first : TExactLess()(a.second, b.second);
        }
    };
    std::map<TString, TString, TExactLess> mUserCache;
    // The current user's names known to have no row: scene logic asks for never-set values on every pointer move.
    std::set<TString, TExactLess> mUserMissing;
    bool mLoggedBadValue = false;

    std::vector<TPendingWrite> mPending;  // since the file's last commit
    // Where each value (user, name) written since the last removal of a user is kept in mPending: a scene writes
    // its flags again and again between two commits.
    std::map<std::pair<int, TString>, std::size_t, TPendingLess> mPendingAt;
    sqlite3* mFileDb = nullptr;  // the file, while the session goes on in memory (mDb) after a lost commit
    int mLastError = 0;          // of the latest failure logged, with the system's error number
    int mLastSystemError = 0;
    bool mQuiet = false;  // retries log nothing: the first failure said it
    // The file a session that started in memory on a full or failing disk opens again at each commit; empty once
    // the session is on the file, or when the file is not to be written.
    TString mReopenPath;
    int mBusyTimeoutMs;
    TSaveFailure mSaveFailure = TSaveFailure::kNone;
    std::function<void(TSaveFailure)> mSaveFailureListener;
};

}  // namespace TS50
