/*
 * Turns the high-score store into an enciphered file image and back, and puts such images on disk
 * so that a crash cannot leave a half-written file. Encoding goes from store to XML text to
 * enciphered body plus trailer; decoding goes the other way and touches the store only once
 * trailer and body agree. Saving and sweeping meet through a file lock: a save holds its temporary
 * copy locked, and the sweep removes only copies it can lock. The background saver shares one slot
 * for the next save with its thread, under one mutex.
 */
#include "core/online/hiscorefile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "core/base/debuglog.h"
#include "core/file/cipher.h"
#include "core/file/filenames.h"
#include "core/file/xmlcheck.h"

namespace TS50 {

namespace {

constexpr char kFileDeclaration[] = "<?xml version=\"1.0\"?>\n";
// Length of the 4 check bytes once enciphered. EncodeHiscoreText appends whatever Encipher gives
// for them, so a cipher with another output length would break the split in DecodeHiscoreFile.
constexpr std::size_t kTrailerSize = 8;
constexpr char kSavingSuffix[] = ".saving-";

const char* Text(const TString& s) { return s.CStr(); }

std::int32_t AttributeInt(const TiXmlElement& e, const char* name) { return XmlAttribute(e, name).ToInt(); }

void AppendPrinted(TString& text, const TiXmlElement& element) {
    TiXmlPrinter printer;
    element.Accept(&printer);
    text.Append(printer.CStr(), static_cast<std::int32_t>(printer.Size()));
}

void WriteAccounts(const HiscoreStore& store, TString& text) {
    for (const auto& entry : store.accounts) {
        TiXmlElement user("user");
        user.SetAttribute("player", Text(entry.first));
        user.SetAttribute("name", Text(entry.second.userName));
        user.SetAttribute("pass", "");  // the field stays for older readers; the password is never kept
        AppendPrinted(text, user);
    }
}

void WriteScoreTables(const HiscoreStore& store, TString& text) {
    for (const auto& entry : store.tables) {
        TiXmlElement table("score");
        table.SetAttribute("name", Text(entry.first));
        for (const HiscoreRow& row : entry.second.rows) {
            TiXmlElement e("row");
            e.SetAttribute("rank", row.rank);
            e.SetAttribute("score", row.score);
            e.SetAttribute("submit", row.submitted ? 1 : 0);
            if (row.guid.IsNotEmpty()) e.SetAttribute("guid", Text(row.guid));
            if (row.name.IsNotEmpty()) e.SetAttribute("name", Text(row.name));
            if (row.gameData.IsNotEmpty()) e.SetAttribute("gameData", Text(row.gameData));
            if (row.version.IsNotEmpty()) e.SetAttribute("version", Text(row.version));
            table.InsertEndChild(e);
        }
        AppendPrinted(text, table);
    }
}

void WriteMedals(const HiscoreStore& store, TString& text) {
    for (const auto& entry : store.medals) {
        TiXmlElement list("medals");
        list.SetAttribute("user", Text(entry.first));
        for (const HiscoreMedal& medal : entry.second) {
            TiXmlElement e("medal");
            e.SetAttribute("medalname", Text(medal.medalName));
            e.SetAttribute("type", Text(medal.type));
            e.SetAttribute("mode", Text(medal.mode));
            e.SetAttribute("gameData", Text(medal.gameData));
            e.SetAttribute("submit", medal.submitted ? 1 : 0);
            list.InsertEndChild(e);
        }
        AppendPrinted(text, list);
    }
}

void ReadAccount(const TiXmlElement& e, HiscoreStore& store) {
    HiscoreAccount account{XmlAttribute(e, "player"), XmlAttribute(e, "name")};
    store.accounts[account.player] = account;
}

void ReadScoreTable(const TiXmlElement& e, HiscoreStore& store) {
    HiscoreTable table;
    table.name = XmlAttribute(e, "name");
    for (const TiXmlElement* r = e.FirstChildElement("row"); r; r = r->NextSiblingElement("row")) {
        HiscoreRow row;
        row.rank = AttributeInt(*r, "rank");
        row.score = AttributeInt(*r, "score");
        row.submitted = AttributeInt(*r, "submit") > 0;
        row.guid = XmlAttribute(*r, "guid");
        row.name = XmlAttribute(*r, "name");
        row.gameData = XmlAttribute(*r, "gameData");
        row.version = XmlAttribute(*r, "version");
        // The flag is not written to the file, so each row read back counts as anonymous.
        row.anonymous = true;
        table.rows.push_back(row);
    }
    // Stored as written: neither sorted nor re-ranked. Only the row limit is held to.
    if (table.rows.size() > HiscoreTable::kMaxRows) table.rows.resize(HiscoreTable::kMaxRows);
    // std::move is only a cast here: table.name is still whole when operator[] copies it as the
    // key, and the move happens in the assignment after that. A repeated name replaces the earlier
    // table.
    if (!table.rows.empty()) store.tables[table.name] = std::move(table);
}

void ReadMedalList(const TiXmlElement& e, HiscoreStore& store) {
    const TString player = XmlAttribute(e, "user");
    if (player.IsEmpty()) return;
    std::vector<HiscoreMedal> list;
    for (const TiXmlElement* m = e.FirstChildElement("medal"); m; m = m->NextSiblingElement("medal")) {
        list.push_back({XmlAttribute(*m, "medalname"), XmlAttribute(*m, "type"), XmlAttribute(*m, "mode"),
                        XmlAttribute(*m, "gameData"), AttributeInt(*m, "submit") > 0});
    }
    // Unlike a score table without rows, a list without medals is stored. It replaces an earlier
    // list of the same player.
    store.medals[player] = std::move(list);
}

// Works in a buffer one byte longer than the input, then cuts it to the length the cipher reports
// plus a terminator. So plain.size() is one more than the deciphered length, which both calls in
// DecodeHiscoreFile count on.
bool Decipher(TCipher& cipher, const std::uint8_t* data, std::size_t size, std::vector<char>& plain) {
    plain.assign(size + 1, '\0');
    if (cipher.Decrypt(data, static_cast<std::int32_t>(size), plain.data(), static_cast<std::int32_t>(size), false) !=
        0) {
        return false;
    }
    plain.resize(static_cast<std::size_t>(cipher.GetLastLength()) + 1);
    plain.back() = '\0';
    return true;
}

// Asks the cipher twice: without a buffer it answers the size needed, with one it answers 0 for
// success. An empty string means failure.
std::string Encipher(TCipher& cipher, const void* data, std::size_t size) {
    const std::int32_t length = static_cast<std::int32_t>(size);
    const std::int32_t needed = cipher.Encrypt(data, length, nullptr, 0, false);
    if (needed <= 0) return std::string();
    std::string out(static_cast<std::size_t>(needed), '\0');
    if (cipher.Encrypt(data, length, out.data(), needed, false) != 0) return std::string();
    return out;
}

// Must run before another call can change errno.
TString ErrnoText() { return TString(std::strerror(errno)); }

// "/data/a.dat" gives "/data", "/a.dat" gives "/", and a bare "a.dat" gives ".", so the result can
// always be opened as a folder name.
std::string FolderOf(const TString& path) {
    const std::string full = path.CStr();
    const std::size_t slash = full.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : full.substr(0, slash);
}

// A write may take fewer bytes than asked, so the loop goes on from where the last one stopped.
// One interrupted by a signal is repeated; one that takes nothing counts as failure, or the loop
// could spin forever.
bool WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

// For the bytes 01 02 03 04 05 the fifth falls on byte 0 again: 01 xor 05 is 04, and the result is
// 0x04030204. Over exactly 4 bytes it just reads them as a number, low byte first, which is how
// DecodeHiscoreFile gets the stored value out of the trailer.
std::uint32_t HiscoreChecksum(const std::uint8_t* data, std::size_t size) {
    std::uint8_t bytes[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < size; ++i) bytes[i % 4] ^= data[i];
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

TString WriteHiscoreXml(const HiscoreStore& store) {
    TString text(kFileDeclaration);
    WriteAccounts(store, text);
    WriteScoreTables(store, text);
    WriteMedals(store, text);
    return text;
}

bool ReadHiscoreXml(const char* text, std::size_t size, HiscoreStore& store) {
    TiXmlDocument document;
    const bool parsed = ParseXml(document, text, size, "user:hiscore.dat");
    for (const TiXmlElement* e = document.FirstChildElement(); e; e = e->NextSiblingElement()) {
        const char* name = e->Value();
        if (std::strcmp(name, "user") == 0) {
            ReadAccount(*e, store);
        } else if (std::strcmp(name, "score") == 0) {
            ReadScoreTable(*e, store);
        } else if (std::strcmp(name, "medals") == 0) {
            ReadMedalList(*e, store);
        }
    }
    if (!parsed && document.Error()) {
        DebugOut(TString::Format("HiScores: user:hiscore.dat does not parse (%s, line %d)", document.ErrorDesc(),
                                 document.ErrorRow()));
    }
    return parsed;
}

std::string EncodeHiscoreFile(const HiscoreStore& store, TCipher& cipher) {
    return EncodeHiscoreText(WriteHiscoreXml(store), cipher);
}

std::string EncodeHiscoreText(const TString& text, TCipher& cipher) {
    std::string body = Encipher(cipher, text.CStr(), static_cast<std::size_t>(text.ByteLength()) + 1);
    // The value covers the enciphered bytes, so decoding can test the body before deciphering it.
    const std::uint32_t check = HiscoreChecksum(reinterpret_cast<const std::uint8_t*>(body.data()), body.size());
    const std::uint8_t value[4] = {static_cast<std::uint8_t>(check), static_cast<std::uint8_t>(check >> 8),
                                   static_cast<std::uint8_t>(check >> 16), static_cast<std::uint8_t>(check >> 24)};
    return body + Encipher(cipher, value, sizeof value);
}

THiscoreFileState DecodeHiscoreFile(const std::uint8_t* data, std::size_t size, TCipher& cipher, HiscoreStore& store) {
    if (size <= kTrailerSize) return THiscoreFileState::kEmpty;
    const std::size_t bodySize = size - kTrailerSize;
    const std::uint32_t computed = HiscoreChecksum(data, bodySize);
    std::vector<char> trailer;
    std::vector<char> text;
    // The deciphered trailer holds the 4 value bytes and the terminator Decipher adds.
    const bool checked = Decipher(cipher, data + bodySize, kTrailerSize, trailer) && trailer.size() == 5 &&
                         HiscoreChecksum(reinterpret_cast<const std::uint8_t*>(trailer.data()), 4) == computed;
    if (!checked || !Decipher(cipher, data, bodySize, text)) {
        DebugOut("HiScores: Checksum did not match! Ignoring saved score data.\n");
        return THiscoreFileState::kDamaged;
    }
    // The size leaves out only the terminator that Decipher added.
    return ReadHiscoreXml(text.data(), text.size() - 1, store) ? THiscoreFileState::kLoaded
                                                               : THiscoreFileState::kDamaged;
}

bool ReplaceFileAtomically(const TString& path, const std::string& bytes) {
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
        // Built afresh for each attempt, since mkostemp overwrites the six X's. The copy lies
        // beside the target because a rename cannot cross file systems.
        temp = std::string(path.CStr()) + kSavingSuffix + "XXXXXX";
        fd = ::mkostemp(temp.data(), O_CLOEXEC);  // created readable and writable by its owner only
        // Only a copy lost to a sweep is worth another attempt; when none can be created, the loop
        // ends at once.
        if (fd < 0) break;
        // Held until the copy is renamed or removed, so a sweep never takes it for one a killed save left behind.
        ::flock(fd, LOCK_EX);
        struct stat info;
        // Another run's sweep may have taken the copy in the moment before it was locked.
        if (::fstat(fd, &info) == 0 && info.st_nlink == 0) {
            ::close(fd);
            fd = -1;
            // Gives the log line below a reason when the third copy was swept too.
            errno = ENOENT;
        }
    }
    if (fd < 0) {
        DebugOut(TString::Format("HiScores: cannot save %s: %s", path, ErrnoText()));
        return false;
    }
    // The data must be on disk before the rename, or a crash could leave the new name on an
    // incomplete file.
    const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const TString error = written ? TString() : ErrnoText();
    const bool renamed = written && std::rename(temp.c_str(), path.CStr()) == 0;
    const TString renameError = written && !renamed ? ErrnoText() : error;
    if (!renamed) ::unlink(temp.c_str());
    ::close(fd);
    if (!renamed) {
        DebugOut(TString::Format("HiScores: cannot save %s: %s", path, renameError));
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int dir = ::open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

// A save that has created its copy but not yet locked it can lose it here. It then finds a link
// count of 0 on its descriptor and starts again with a new copy, so the two may run at the same
// time.
int RemoveStaleSaveCopies(const TString& path) {
    const std::string full = path.CStr();
    const std::string folder = FolderOf(path);
    const std::string prefix =
        full.substr(full.find_last_of('/') == std::string::npos ? 0 : full.find_last_of('/') + 1) + kSavingSuffix;
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return 0;
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        // For "/data/hiscore.dat" the prefix is "hiscore.dat.saving-", 19 characters, so a copy's
        // name has exactly 25. Longer names that merely begin alike are left alone.
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string copy = folder + "/" + name;
        // O_NOFOLLOW makes a symbolic link fail to open, and O_NONBLOCK keeps a FIFO from stalling
        // the sweep.
        const int fd = ::open(copy.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat info;
        // A save that still runs holds its copy locked; a killed one let go of the lock with its process.
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::unlink(copy.c_str()) == 0) {
            ++removed;
        }
        ::close(fd);
    }
    ::closedir(listing);
    if (removed > 0) {
        DebugOut(TString::Format("HiScores: %d copies left by interrupted saves of %s removed", removed, path));
    }
    return removed;
}

// The flag is set under the lock so that Run cannot miss it between testing its condition and
// going to sleep. The lock is let go before the join, because Run needs it to finish.
TBackgroundFileSaver::~TBackgroundFileSaver() {
    {
        std::lock_guard<std::mutex> hold(mLock);
        mStopping = true;
    }
    mChanged.notify_all();
    if (mThread.joinable()) mThread.join();
}

// Path and bytes share one slot, so a waiting save is replaced whatever its path. With A being
// written, saves B and then C leave only C waiting, and B is never written. A thread started here
// blocks on mLock until this block ends.
void TBackgroundFileSaver::Save(const TString& path, std::string bytes) {
    {
        std::lock_guard<std::mutex> hold(mLock);
        mPath = path.CStr();
        mBytes = std::move(bytes);
        mPending = true;
        if (!mThread.joinable()) mThread = std::thread(&TBackgroundFileSaver::Run, this);
    }
    mChanged.notify_all();
}

void TBackgroundFileSaver::Wait() {
    std::unique_lock<std::mutex> hold(mLock);
    // mPending alone would not do: Run clears it before the writing begins.
    mChanged.wait(hold, [this] { return !mPending && !mWriting; });
}

// Holds the lock except while writing. The wait tests its condition before sleeping, so a save
// asked for during a write is found on the next round even though its notification woke nobody.
void TBackgroundFileSaver::Run() {
    std::unique_lock<std::mutex> hold(mLock);
    for (;;) {
        mChanged.wait(hold, [this] { return mPending || mStopping; });
        // Stopping still writes what waits: a save asked for is never lost to the exit.
        if (!mPending) return;
        const std::string path = mPath;
        const std::string bytes = std::move(mBytes);
        // Both flags change under one hold of the lock, so Wait never sees them both false while
        // this save is under way.
        mPending = false;
        mWriting = true;
        // Save can now return without waiting for the disk.
        hold.unlock();
        ReplaceFileAtomically(TString(path.c_str()), bytes);
        hold.lock();
        mWriting = false;
        mChanged.notify_all();
    }
}

bool ReadSmallFile(const TString& path, std::size_t maxSize, std::string& bytes) {
    bytes.clear();
    // Without blocking: a FIFO or a device put in the file's place must not stall the game; only a regular file
    // is read.
    const int fd = ::open(path.CStr(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info;
    bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) <= maxSize;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(info.st_size));
        std::size_t done = 0;
        while (ok && done < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            // End of file before the expected size means the file shrank after fstat. That is a
            // failure, as the rest of the buffer would be zeros that were never in the file.
            ok = n > 0;
            if (ok) done += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    if (!ok) bytes.clear();
    return ok;
}

}  // namespace TS50
