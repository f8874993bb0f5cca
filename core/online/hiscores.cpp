/*
 * Keeps high scores and medals per player in a local store and exchanges them with a high-score
 * server. Construction reads the settings, the saved file, an optional server module and the
 * server address; after that, changes to the tables go through Save, which hands the encoded store
 * to a background writer. A request goes out through Start, which installs a poll function, and
 * the main thread calls PollRequest until FinishRequest has turned the reply into server rows,
 * categories or submitted marks. One pending record describes the running request, so a new
 * request replaces the one before it. Player and game mode, set by SetParameter, decide which rows
 * and medals the methods see.
 */
#include "core/online/hiscores.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/guid.h"
#include "core/base/settings.h"
#include "core/file/cipher.h"
#include "core/file/file.h"
#include "core/file/filenames.h"
#include "core/file/xmlcheck.h"
#include "core/online/hiscorefile.h"
#include "core/online/hiscoremodule.h"
#include "core/online/hiscoretransport.h"
#include "host/os/files.h"
#include "host/os/program.h"

namespace TS50 {

namespace {

constexpr char kDefaultServerUrl[] = "https://hiscores.brassmoor.example/hiscore";
// The last resort in ChooseFailureMessage, when neither the server nor settings.xml supplied a
// text.
constexpr char kConnectFailure[] = "Unable to connect to server. Please try again later.";
constexpr char kFileName[] = "user:hiscore.dat";
constexpr std::size_t kMaxServerFileLine = 511;

// Stored in the pending record by Start; FinishRequest uses it to decide how a reply is read.
enum TRequestKind { kSubmission = 0, kScoreList = 1, kCategories = 2 };

// Competition ranking: a row equal to the one above shares its rank, any other is placed by its position.
void Rerank(std::vector<HiscoreRow>& rows) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Scores 900, 700, 700, 500 get the ranks 1, 2, 2, 4. Only the row directly above is
        // compared, so equal scores must already stand next to each other.
        const bool tie = i > 0 && rows[i].score == rows[i - 1].score;
        rows[i].rank = tie ? rows[i - 1].rank : static_cast<std::int32_t>(i) + 1;
    }
}

// Game data and the submitted mark are left out on purpose: a medal in the store is matched with
// the copy that was sent, whatever else differs.
bool SameMedal(const HiscoreMedal& a, const HiscoreMedal& b) {
    return a.medalName == b.medalName && a.type == b.type && a.mode == b.mode;
}

// Lets callers pass null for the results they do not want.
template <class T>
void Put(T* out, const T& value) {
    if (out) *out = value;
}

// Empty when the name does not resolve to a path on disk; Load then reads nothing and Save writes
// nothing.
TString DiskPath() {
    const TFileLocator locator = ResolveFileName(kFileName, false);
    return locator.kind == TFileLocator::kDiskPath ? locator.path : TString();
}

// The prefix must be given in lower case, as only the text is lowered. The cast to unsigned char
// is needed because std::tolower is undefined for negative char values.
bool StartsWithNoCase(const std::string& text, const char* prefix) {
    const std::size_t n = std::strlen(prefix);
    if (text.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// A plain "http://" address whose host is this machine's loopback (127.0.0.1, [::1] or localhost), with at most a
// port: scores sent there never leave the machine (the tests' local server). No user part, so that
// "http://127.0.0.1@elsewhere/" does not pass for local.
bool IsLoopbackHttp(const std::string& url) {
    if (!StartsWithNoCase(url, "http://")) return false;
    const std::size_t end = url.find_first_of("/?#", 7);
    const std::string authority = url.substr(7, end == std::string::npos ? std::string::npos : end - 7);
    std::string host = authority;
    std::string port;
    // A bracketed IPv6 address contains colons itself, so it is cut at the closing bracket;
    // splitting at the first colon would tear "[::1]:8080" apart.
    if (!authority.empty() && authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(0, close + 1);
        port = authority.substr(close + 1);
    } else if (const std::size_t colon = authority.find(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon);
    }
    std::transform(host.begin(), host.end(), host.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (host != "127.0.0.1" && host != "[::1]" && host != "localhost") return false;
    if (port.empty()) return true;
    // The port still carries its colon, so 2 to 6 characters mean one to five digits. A lone ":"
    // is refused, and the value of the number is not checked.
    if (port[0] != ':' || port.size() < 2 || port.size() > 6) return false;
    return std::all_of(port.begin() + 1, port.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The endpoint named by "hiscoreserver.txt" in the program's folder: its first line, trimmed, when it is an https
// address or a plain http one on this machine's loopback; else the default.
TString ReadServerUrl() {
    const std::string folder = host::GetProgramFolder();
    if (folder.empty()) return kDefaultServerUrl;
    const TString path((folder + "/hiscoreserver.txt").c_str());
    std::string bytes;
    // A missing file is the normal case and gives the default without a log line; only a file that
    // exists but cannot be used is logged.
    if (!host::PathExists(path.CStr())) return kDefaultServerUrl;
    if (!ReadSmallFile(path, 64 * 1024, bytes)) {
        DebugOut(TString::Format("HiScores: %s cannot be read; the default server is used", path));
        return kDefaultServerUrl;
    }
    // Without a line break find_first_of gives npos, which the minimum turns into 511; a longer
    // line is cut there.
    std::string line = bytes.substr(0, std::min(bytes.find_first_of("\r\n"), kMaxServerFileLine));
    const auto first = line.find_first_not_of(" \t");
    const auto last = line.find_last_not_of(" \t");
    // A blank line has to be handled apart, since substr with npos as its start would throw. The
    // empty result fails both address tests below and leads to the default.
    line = first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
    const TString url(line.c_str());
    const bool https = StartsWithNoCase(line, "https://") && line.size() > 8;
    if ((!https && !IsLoopbackHttp(line)) || url.FindFirstOf(" \t\"<>\\") != TString::kNotFound) {
        DebugOut(TString::Format(
            "HiScores: %s does not hold an https address (or an http one on this machine); the default server is used",
            path));
        return kDefaultServerUrl;
    }
    DebugOut(TString::Format("HiScores: server %s from %s", EscapeForLog(url), path));
    return url;
}

// Renames the file to the first free name of "<path>.damaged", "<path>.damaged.2" ... ".damaged.99", never over
// an existing file; false (errno set) when none is free or the rename fails.
bool SetAside(const TString& path, TString* aside) {
    constexpr int kMostCopies = 99;
    for (int n = 1; n <= kMostCopies; ++n) {
        *aside = n == 1 ? path + ".damaged" : TString::Format("%s.damaged.%d", path, n);
        // RENAME_NOREPLACE makes the kernel refuse an existing target in the same step as the
        // rename. EEXIST then moves on to the next number, while EINVAL and ENOSYS mean that the
        // flag or the call is not supported.
        if (::renameat2(AT_FDCWD, path.CStr(), AT_FDCWD, aside->CStr(), RENAME_NOREPLACE) == 0) return true;
        if (errno == EEXIST) continue;
        if (errno != EINVAL && errno != ENOSYS) return false;
        // A file system that cannot refuse to replace: the name is checked first.
        if (host::PathExists(aside->CStr())) continue;
        return std::rename(path.CStr(), aside->CStr()) == 0;
    }
    // Load logs strerror(errno), so running out of names must leave a fitting error behind.
    errno = EEXIST;
    return false;
}

}  // namespace

// What a running request needs when it ends, copied when it starts.
struct TPendingRequest {
    int kind = kSubmission;
    TString player;
    TString gameMode;
    // Tells a submission with a score from one with medals alone; FinishRequest marks rows as
    // submitted only when it is set.
    bool scoreSent = false;
    std::vector<HiscoreMedal> medals;  // sent medals, by identity
};

// The whole state behind TVtHiscores. The store is what goes into the file; the server rows,
// categories and request state last only as long as the object.
struct TVtHiscores::TData {
    TString game;
    TString cipherKey;
    TString language = "en";
    TString version;
    TString player;
    TString gameMode;
    THiscoreTransport transport;
    THiscorePoll poll;  // the running or finished request; empty before the first
    TPendingRequest pending;
    bool finished = false;  // the request's outcome is in lastResult
    // 0 for success and 2 for failure. PollRequest returns 1 while a request runs but never stores
    // it here.
    int lastResult = 2;
    bool lastScoreAccepted = false;
    std::vector<HiscoreCategory> categories;
    TString serverUrl = kDefaultServerUrl;
    TString serverMessage;
    TString replyText;
    // The name sent along with score list requests. Submissions set it, and choosing a player
    // clears it.
    TString accountName;
    std::vector<HiscoreRow> serverRows;
    // An index into serverRows, or -1 when the reply marked no row as the account's own; the two
    // are set and cleared together.
    std::int32_t ownServerRow = -1;
    HiscoreStore store;
    // Set when settings.xml names a language; SetParameter then ignores language changes.
    bool languageFixed = false;
    TString defaultError;
    TCipher cipher;
    // Besides the constructor's choice, Load turns this off when a save would replace a file that
    // must stay as it is.
    bool persist;
    std::unique_ptr<THiscoreServerModule> module;
    TBackgroundFileSaver saver;  // last, so that a save still being written ends before anything else goes

    TData(const TString& key, bool persistent) : cipherKey(key), cipher(key), persist(persistent) {}

    // The table of the current game mode, or null before its first score. It looks up with find,
    // so asking never creates an empty table.
    const HiscoreTable* Table() const {
        const auto it = store.tables.find(gameMode);
        return it == store.tables.end() ? nullptr : &it->second;
    }
    const std::vector<HiscoreMedal>* Medals() const {
        const auto it = store.medals.find(player);
        return it == store.medals.end() ? nullptr : &it->second;
    }
};

// The order matters: TData needs the key for its cipher, and Load needs that cipher as well as the
// persist flag. Without a key the object is still built, after a log line. A transport passed in
// takes the place of the HTTP one.
TVtHiscores::TVtHiscores(bool persist, THiscoreTransport transport) {
    const TString key = GetSetting("encryptionkey");
    if (key.IsEmpty()) DebugOut("ERROR: No encryption key set before TVtHiscores construction!");
    mData.reset(new TData(key, persist));
    mData->transport = transport ? std::move(transport) : MakeHiscoreHttpTransport();
    mData->game = GetSetting("vtgamehandle");
    if (mData->game.IsEmpty()) mData->game = GetSetting("gamename");
    mData->version = GetSetting("version");
    Load();
    mData->module = THiscoreServerModule::Load(mData->game, mData->cipherKey);
    ReadSettings();
    mData->serverUrl = ReadServerUrl();
}

// Defined here, where TData is complete. Its members go in reverse order of declaration, so the
// saver is destroyed first.
TVtHiscores::~TVtHiscores() = default;

// Kind 0 sets the language, 1 the player and 2 the game mode; other kinds are ignored.
void TVtHiscores::SetParameter(int kind, const TString& value) {
    switch (kind) {
        case 0:
            if (!mData->languageFixed) mData->language = value;
            break;
        case 1:
            mData->player = value;
            // The account name belonged to the player before, and must not be sent with the new
            // player's score requests.
            mData->accountName = TString();
            break;
        case 2:
            mData->gameMode = value;
            break;
        default:
            break;
    }
}

void TVtHiscores::ReadSettings() {
    std::string text;
    if (!ReadWholeFile("settings.xml", text)) return;
    TiXmlDocument document;
    if (!ParseXml(document, text.data(), text.size(), "settings.xml")) return;
    const TiXmlElement* root = document.RootElement();
    if (!root || std::strcmp(root->Value(), "settings") != 0) return;
    // The element's presence is what fixes the language: an empty element fixes it to an empty
    // text.
    if (const TiXmlElement* e = root->FirstChildElement("hiscorelanguage")) {
        mData->languageFixed = true;
        mData->language = e->GetText() ? e->GetText() : "";
    }
    if (const TiXmlElement* e = root->FirstChildElement("hiscoredefaulterror")) {
        mData->defaultError = e->GetText() ? e->GetText() : "";
    }
}

void TVtHiscores::Load() {
    const TString path = DiskPath();
    if (path.IsEmpty()) return;
    // Only an object that may save tidies up after earlier saves; otherwise the folder is left
    // untouched.
    if (mData->persist) RemoveStaleSaveCopies(path);
    if (!host::PathExists(path.CStr())) return;
    struct stat info;
    // If stat itself fails, loading goes on and the read below decides.
    if (::stat(path.CStr(), &info) == 0 && !S_ISREG(info.st_mode)) {
        // Not this program's file: neither read, nor set aside, nor replaced by a save.
        DebugOut(
            TString::Format("HiScores: %s is not a regular file; it is ignored and scores are not saved this "
                            "session",
                            path));
        mData->persist = false;
        return;
    }
    std::string bytes;
    // Damaged until decoding says otherwise, so a file that cannot be read or is too large is set
    // aside in the same way as one that does not decode.
    THiscoreFileState state = THiscoreFileState::kDamaged;
    if (ReadSmallFile(path, kMaxXmlBytes + 64, bytes)) {
        state = DecodeHiscoreFile(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), mData->cipher,
                                  mData->store);
    } else {
        DebugOut(TString::Format("HiScores: %s cannot be read or is too large; saved score data ignored", path));
    }
    // Without persistence nothing will overwrite the file, so it can stay under its own name.
    if (state != THiscoreFileState::kDamaged || !mData->persist) return;
    // Kept beside, so the next save cannot destroy what may still be recovered; an earlier damaged file kept there
    // is never replaced.
    TString aside;
    if (SetAside(path, &aside)) {
        DebugOut(TString::Format("HiScores: the damaged file is kept as %s", aside));
    } else {
        DebugOut(
            TString::Format("HiScores: the damaged file %s could not be set aside: %s", path, std::strerror(errno)));
        mData->persist = false;  // never overwrite it this session
    }
}

void TVtHiscores::Save() {
    if (!mData->persist) return;
    const TString path = DiskPath();
    if (path.IsEmpty()) {
        DebugOut("HiScores: no per-user folder; the scores are kept for this session only");
        return;
    }
    CreateFoldersForFile(path);
    // The write and its flush to disk take the saver's thread, not a frame of the main thread.
    mData->saver.Save(path, EncodeHiscoreFile(mData->store, mData->cipher));
}

void TVtHiscores::WaitForSave() { mData->saver.Wait(); }

// Rows stand in descending order of score, and both searches below rely on it. Adding 700 to 900,
// 700, 500 places the new row third, in front of 500, and Rerank gives the ranks 1, 2, 2, 4. With
// keepBest a player who already has a row here keeps the better score instead of gaining another
// row.
void TVtHiscores::AddScore(std::int32_t score, bool keepBest, const TString& gameData) {
    TData& d = *mData;
    HiscoreRow row;
    row.score = score;
    row.name = d.player;
    row.gameData = gameData;
    row.version = d.version;
    row.guid = MakeGuidString();
    auto found = d.store.tables.find(d.gameMode);
    if (found == d.store.tables.end()) {
        row.rank = 1;
        d.store.tables[d.gameMode] = HiscoreTable{d.gameMode, {row}};
        Save();
        return;
    }
    std::vector<HiscoreRow>& rows = found->second.rows;
    if (keepBest) {
        // The first row of that name is the player's best, because of the descending order.
        const auto own =
            std::find_if(rows.begin(), rows.end(), [&](const HiscoreRow& r) { return r.name == d.player; });
        if (own != rows.end()) {
            // An equal score changes nothing: the older row keeps its place, its guid and its game
            // data.
            if (own->score >= score) {
                Save();
                return;
            }
            // The guid is carried over so that FindServerEntry can still match the improved row
            // with a server row sent under that guid.
            row.guid = own->guid;
            rows.erase(own);
        }
    }
    // After the older rows of equal score; a full table drops its lowest row, or the new one when it is lowest.
    const auto at = std::find_if(rows.begin(), rows.end(), [&](const HiscoreRow& r) { return r.score < score; });
    // If a full table has no lower score, the new row is dropped. If an own row was just erased
    // there is room again, so the better score is always inserted.
    if (at != rows.end() || rows.size() < HiscoreTable::kMaxRows) {
        rows.insert(at, row);
        if (rows.size() > HiscoreTable::kMaxRows) rows.pop_back();
    }
    Rerank(rows);
    Save();
}

std::int32_t TVtHiscores::GetScoreCount(bool local) const {
    if (!local) return static_cast<std::int32_t>(mData->serverRows.size());
    const HiscoreTable* table = mData->Table();
    return table ? static_cast<std::int32_t>(table->rows.size()) : 0;
}

// Reads the current game mode's local table or the last score list from the server. On false, the
// outputs are left unwritten.
bool TVtHiscores::GetScore(bool local, std::int32_t index, std::int32_t* rank, TString* name, bool* anonymous,
                           std::int32_t* score, TString* gameData) const {
    const HiscoreTable* table = mData->Table();
    const std::vector<HiscoreRow>* rows = local ? (table ? &table->rows : nullptr) : &mData->serverRows;
    if (!rows || index < 0 || static_cast<std::size_t>(index) >= rows->size()) return false;
    const HiscoreRow& row = (*rows)[static_cast<std::size_t>(index)];
    Put(rank, row.rank);
    Put(name, row.name);
    Put(anonymous, row.anonymous);
    Put(score, row.score);
    Put(gameData, row.gameData);
    return true;
}

// Kind 0 is the player's best local row not yet submitted, 1 the entry on the server, and 2 the
// best local row whether submitted or not.
bool TVtHiscores::GetPlayerScore(int kind, std::int32_t* score, std::int32_t* rank, TString* gameData) const {
    switch (kind) {
        case 0:
            return FindBestPlayerRow(true, score, rank, gameData);
        case 1:
            return FindServerEntry(score, rank, gameData);
        case 2:
            return FindBestPlayerRow(false, score, rank, gameData);
        default:
            return false;
    }
}

// The first row that fits is the best one, as the rows descend by score. The rank is the one
// within the whole table, not among the player's own rows.
bool TVtHiscores::FindBestPlayerRow(bool skipSubmitted, std::int32_t* score, std::int32_t* rank,
                                    TString* gameData) const {
    const HiscoreTable* table = mData->Table();
    if (!table) return false;
    for (const HiscoreRow& row : table->rows) {
        if (row.name == mData->player && !(skipSubmitted && row.submitted)) {
            Put(score, row.score);
            Put(rank, row.rank);
            Put(gameData, row.gameData);
            return true;
        }
    }
    return false;
}

// Takes the row the server marked as the account's own. Failing that, it looks for a server row
// with the right name whose guid also belongs to a local row, so that a namesake's entry is not
// taken for the player's.
bool TVtHiscores::FindServerEntry(std::int32_t* score, std::int32_t* rank, TString* gameData) const {
    const TData& d = *mData;
    if (d.serverRows.empty()) return false;
    const HiscoreRow* found = nullptr;
    if (d.ownServerRow >= 0 && static_cast<std::size_t>(d.ownServerRow) < d.serverRows.size()) {
        found = &d.serverRows[static_cast<std::size_t>(d.ownServerRow)];
    } else if (const HiscoreTable* table = d.Table()) {
        const auto account = d.store.accounts.find(d.player);
        // The remembered account comes first, then the name used for the last submission, then the
        // player's own name.
        const TString search = account != d.store.accounts.end() ? account->second.userName
                               : d.accountName.IsNotEmpty()      ? d.accountName
                                                                 : d.player;
        for (const HiscoreRow& server : d.serverRows) {
            if (found) break;
            if (server.name != search) continue;
            for (const HiscoreRow& local : table->rows) {
                // Local rows descend, so from here on they all score less than the server row; a
                // match counts only at a local score at least as high.
                if (local.score < server.score) break;
                if (local.guid == server.guid) {
                    found = &server;
                    break;
                }
            }
        }
    }
    if (!found) return false;
    Put(rank, found->rank);
    Put(score, found->score);
    Put(gameData, found->gameData);
    return true;
}

// Works on the tables of all game modes, not just the current one.
void TVtHiscores::DeletePlayer(const TString& player) {
    HiscoreStore& store = mData->store;
    for (auto& entry : store.tables) {
        std::vector<HiscoreRow>& rows = entry.second.rows;
        const auto kept =
            std::remove_if(rows.begin(), rows.end(), [&](const HiscoreRow& r) { return r.name == player; });
        if (kept == rows.end()) continue;
        rows.erase(kept, rows.end());
        // The ranks close up: after rank 1 of 1, 2, 3 is removed, the others become 1 and 2.
        // Tables without a row of this player are skipped.
        Rerank(rows);
    }
    store.medals.erase(player);
    // The account goes with the player: nobody else may submit under it later.
    store.accounts.erase(player);
    Save();
}

// Scores do not move, so the ranks stay valid without Rerank. Rows already under the new name are
// kept beside the renamed ones.
void TVtHiscores::RenamePlayer(const TString& player, const TString& newName) {
    if (player == newName) return;
    HiscoreStore& store = mData->store;
    for (auto& entry : store.tables) {
        for (HiscoreRow& row : entry.second.rows) {
            if (row.name == player) row.name = newName;
        }
    }
    const auto medals = store.medals.find(player);
    if (medals != store.medals.end()) {
        // If the new name already has medals, the moved ones are appended behind them.
        std::vector<HiscoreMedal>& joined = store.medals[newName];
        joined.insert(joined.end(), medals->second.begin(), medals->second.end());
        store.medals.erase(player);
    }
    const auto account = store.accounts.find(player);
    if (account != store.accounts.end()) {
        // Copied before the erase, which invalidates the iterator. The record holds the player's
        // name as well as being filed under it, so both must change; an account already under the
        // new name is replaced.
        HiscoreAccount moved = account->second;
        moved.player = newName;
        store.accounts.erase(account);
        store.accounts[newName] = moved;
    }
    // Without this the current player would still be the old name, and lookups would find nothing.
    if (mData->player == player) mData->player = newName;
    Save();
}

// A "game" medal is held once per player whatever the mode, a "type" medal once per mode. Won in
// one mode and then in another, the first is stored once and the second twice. A repeat returns
// early, so the game data of the first win stays.
void TVtHiscores::AddMedal(const TString& medalName, bool perMode, const TString& gameData) {
    TData& d = *mData;
    std::vector<HiscoreMedal>& list = d.store.medals[d.player];
    const HiscoreMedal medal{medalName, perMode ? "type" : "game", d.gameMode, gameData, false};
    for (const HiscoreMedal& held : list) {
        if (held.medalName == medal.medalName && held.type == medal.type &&
            (medal.type == "game" || held.mode == medal.mode)) {
            return;
        }
    }
    list.push_back(medal);
    Save();
}

std::int32_t TVtHiscores::GetMedalCount() const {
    const std::vector<HiscoreMedal>* list = mData->Medals();
    return list ? static_cast<std::int32_t>(list->size()) : 0;
}

std::int32_t TVtHiscores::GetUnsubmittedMedalCount() const {
    const std::vector<HiscoreMedal>* list = mData->Medals();
    if (!list) return 0;
    return static_cast<std::int32_t>(
        std::count_if(list->begin(), list->end(), [](const HiscoreMedal& m) { return !m.submitted; }));
}

bool TVtHiscores::GetMedal(std::int32_t index, TString* medalName, bool* perMode, TString* mode,
                           TString* gameData) const {
    const std::vector<HiscoreMedal>* list = mData->Medals();
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->size()) return false;
    const HiscoreMedal& medal = (*list)[static_cast<std::size_t>(index)];
    Put(medalName, medal.medalName);
    Put(perMode, medal.type != "game");
    Put(mode, medal.mode);
    Put(gameData, medal.gameData);
    return true;
}

// The password comes back empty because the store remembers only the user name; see Remember.
bool TVtHiscores::GetAccount(TString* userName, TString* password) const {
    const auto it = mData->store.accounts.find(mData->player);
    if (it == mData->store.accounts.end()) return false;
    Put(userName, it->second.userName);
    Put(password, TString());
    return true;
}

// Replaces the poll function, so the answer to an earlier request is no longer picked up. Callers
// must fill the pending record first, since only its kind is set here.
void TVtHiscores::Start(const THiscoreRequest& request, int kind) {
    TData& d = *mData;
    d.pending.kind = kind;
    d.finished = false;
    if (d.module) {
        // With a module the built request is not used: the caller has already passed the job to
        // the module, and polling asks it for the outcome. The plain pointer holds because TData
        // owns both the module and the poll function.
        THiscoreServerModule* module = d.module.get();
        d.poll = [module] { return module->Poll(); };
    } else {
        d.poll = d.transport(request);
    }
}

void TVtHiscores::RequestCategories() {
    TData& d = *mData;
    d.pending = TPendingRequest();
    if (d.module) d.module->RequestCategories(d.game);
    Start(BuildCategoriesRequest(d.serverUrl, d.language, d.game), kCategories);
}

std::int32_t TVtHiscores::GetCategoryCount() const { return static_cast<std::int32_t>(mData->categories.size()); }

bool TVtHiscores::GetCategoryName(std::int32_t index, TString* name) const {
    const std::vector<HiscoreCategory>& list = mData->categories;
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return false;
    Put(name, list[static_cast<std::size_t>(index)].name);
    return true;
}

void TVtHiscores::RequestScores(std::int32_t categoryIndex) {
    TData& d = *mData;
    d.pending = TPendingRequest();
    // An index outside the received categories is not an error: the request then goes out without
    // a "table" field.
    const bool known = categoryIndex >= 0 && static_cast<std::size_t>(categoryIndex) < d.categories.size();
    const TString key = known ? d.categories[static_cast<std::size_t>(categoryIndex)].key : TString();
    if (d.module) d.module->RequestScores(d.game, d.gameMode, known ? &key : nullptr, d.accountName);
    Start(BuildScoresRequest(d.serverUrl, d.language, d.game, d.gameMode, known ? &key : nullptr, d.accountName),
          kScoreList);
}

// Bit 1 of what asks for the score and bit 2 for the medals, so 3 sends both in one submission.
// True means that a request was started, not that the server accepted it; that comes from
// PollRequest.
bool TVtHiscores::SubmitToServer(const TString& userName, const TString& password, bool remember, int what) {
    if (!userName.IsAscii()) {
        DebugOut(TString::Format("ERROR -------- ERROR -------- Invalid User name %s", EscapeForLog(userName)));
        return false;
    }
    if (what & 1) return SubmitScore(userName, password, remember, (what & 2) != 0);
    if ((what & 2) && GetMedalCount() > 0) return SubmitMedals(userName, password, remember);
    return false;
}

bool TVtHiscores::SubmitScore(const TString& userName, const TString& password, bool remember, bool withMedals) {
    TData& d = *mData;
    const HiscoreTable* table = d.Table();
    const HiscoreRow* best = nullptr;
    if (table) {
        for (const HiscoreRow& row : table->rows) {
            if (row.name == d.player) {
                best = &row;
                break;
            }
        }
    }
    // With no local score in this mode, the medals can still go alone if they were asked for and
    // there are some.
    if (!best) return withMedals && GetMedalCount() > 0 && SubmitMedals(userName, password, remember);

    TPendingRequest pending;
    pending.player = d.player;
    pending.gameMode = d.gameMode;
    pending.scoreSent = true;
    THiscoreScoreSubmission s;
    s.guid = best->guid;
    s.userName = userName;
    s.password = password;
    s.gameMode = d.gameMode;
    s.game = d.game;
    s.score = best->score;
    s.gameData = best->gameData;
    s.version = best->version;
    // Without a password the name is not kept as an account, and later score lists are requested
    // without a "username".
    d.accountName = password.IsNotEmpty() ? userName : TString();
    if (withMedals && password.IsNotEmpty() && d.Medals()) {
        s.medals = *d.Medals();
        // A copy of exactly what is sent, so that a medal won while the request runs is not marked
        // as submitted when the reply arrives.
        pending.medals = s.medals;
    }
    const TString cipherText = d.cipher.EncryptString(BuildScoreText(s));
    // Must come before Start, which writes the request kind into this record.
    d.pending = pending;
    if (d.module) d.module->SubmitScore(s, d.cipherKey);
    Start(BuildSubmissionRequest(d.serverUrl, d.language, d.game, "submit", "score", cipherText), kSubmission);
    Remember(userName, remember);
    return true;
}

bool TVtHiscores::SubmitMedals(const TString& userName, const TString& password, bool remember) {
    TData& d = *mData;
    TPendingRequest pending;
    pending.player = d.player;
    pending.gameMode = d.gameMode;
    // The player must have a medal list here; both callers check GetMedalCount first.
    pending.medals = *d.Medals();
    d.accountName = userName;
    const TString cipherText = d.cipher.EncryptString(BuildMedalsText(userName, password, d.game, pending.medals));
    if (d.module) d.module->SubmitMedals(d.game, d.gameMode, userName, password, pending.medals, d.cipherKey);
    d.pending = pending;
    Start(BuildSubmissionRequest(d.serverUrl, d.language, d.game, "medals", "medals", cipherText), kSubmission);
    Remember(userName, remember);
    return true;
}

// Changes the store in memory only; the file follows with the next Save, such as the one after a
// successful submission. Without remember, an account kept earlier for this player is forgotten.
void TVtHiscores::Remember(const TString& userName, bool remember) {
    TData& d = *mData;
    if (remember) {
        d.store.accounts[d.player] = HiscoreAccount{d.player, userName};
    } else {
        d.store.accounts.erase(d.player);
    }
}

// True only for a reply with a root and neither a message nor a protocol error. The old server
// message is cleared first, so ChooseFailureMessage cannot show one from an earlier reply.
bool TVtHiscores::CheckReply(const THiscoreReply& reply) {
    TData& d = *mData;
    d.serverMessage = TString();
    if (!reply.hasRoot) {
        DebugOut("HiScore XML parsing error!\n");
        return false;
    }
    if (reply.hasMessage) {
        d.serverMessage = reply.message;
        DebugOut(TString::Format("HiScore User Message: %s\n", EscapeForLog(reply.message)));
        return false;
    }
    if (reply.hasProtocolError) {
        DebugOut(TString::Format("HiScore Protocol Error: %s\n", EscapeForLog(reply.protocolError)));
        // A protocol error normally goes to the log alone, and the player sees the default text;
        // this setting shows it to the player as well.
        if (GetSetting("hiscoreverbose") == "1" && reply.protocolError.IsNotEmpty()) {
            d.serverMessage = reply.protocolError;
        }
        return false;
    }
    return true;
}

TString TVtHiscores::ChooseFailureMessage() const {
    if (mData->serverMessage.IsNotEmpty()) return mData->serverMessage;
    if (mData->defaultError.IsNotEmpty()) return mData->defaultError;
    return kConnectFailure;
}

// Returns 1 while running, 0 on success and 2 on failure. The outcome is worked out once and kept,
// so later calls repeat it without polling or handling the reply again. The message is written
// only on 2, and scoreAccepted only on 0.
int TVtHiscores::PollRequest(TString* message, bool* scoreAccepted) {
    TData& d = *mData;
    if (!d.finished) {
        // Before the first request there is no poll function; the default transfer has the status
        // kFailed, so the call reports a failure.
        const THiscoreTransfer transfer = d.poll ? d.poll() : THiscoreTransfer{};
        if (transfer.status == THiscoreTransfer::kRunning) return 1;
        d.finished = true;
        d.lastScoreAccepted = false;
        if (transfer.status == THiscoreTransfer::kDone) {
            d.replyText = transfer.body;
            d.lastResult = FinishRequest(transfer.body, &d.lastScoreAccepted);
        } else {
            d.serverMessage = d.defaultError.IsNotEmpty() ? d.defaultError : TString(kConnectFailure);
            d.lastResult = 2;
        }
    }
    if (d.lastResult == 2) Put(message, ChooseFailureMessage());
    if (d.lastResult == 0) Put(scoreAccepted, d.lastScoreAccepted);
    return d.lastResult;
}

// Takes the reply apart according to the pending kind and returns 0 or 2, the codes PollRequest
// hands on.
int TVtHiscores::FinishRequest(const TString& replyText, bool* scoreAccepted) {
    TData& d = *mData;
    const THiscoreReply reply = ParseHiscoreReply(replyText.CStr(), static_cast<std::size_t>(replyText.ByteLength()));
    switch (d.pending.kind) {
        case kScoreList:
            // Cleared before the reply is checked, so a failed request leaves an empty list
            // instead of an outdated one.
            d.serverRows.clear();
            d.ownServerRow = -1;
            if (CheckReply(reply)) {
                if (reply.hasScores) {
                    d.serverRows = reply.rows;
                    d.ownServerRow = reply.ownRow;
                    return 0;
                }
                DebugOut("HiScores parsed incorrectly\n");
            }
            // Looks in the raw reply text, and replaces the message CheckReply may have set with
            // one that names the likely cause.
            if (replyText.Find("Missing required parameter: type") != TString::kNotFound) {
                d.serverMessage = "Score request failed because game mode is not valid";
            } else if (d.categories.empty()) {
                d.serverMessage = "Score request failed because no category information has been received yet";
            }
            return 2;
        case kCategories:
            d.categories.clear();
            if (!CheckReply(reply) || !reply.hasTables) return 2;
            d.categories = reply.categories;
            return 0;
        default:
            break;
    }
    const TPendingRequest& p = d.pending;
    if (!CheckReply(reply)) {
        // The server refused the login, so the remembered account is dropped for the player who
        // sent it, who may no longer be the current one.
        if (replyText.Find("hiscore.error.invalidUsernameOrPassword") != TString::kNotFound) {
            d.store.accounts.erase(p.player);
        }
        return 2;
    }
    *scoreAccepted = false;
    // A reply to medals says nothing about the score, so the rows are left alone then. Player and
    // game mode come from the pending record, as both may have changed since the request started.
    if (!reply.hasMedals && p.scoreSent) {
        const auto table = d.store.tables.find(p.gameMode);
        if (table != d.store.tables.end()) {
            for (HiscoreRow& row : table->second.rows) {
                if (row.name == p.player) row.submitted = true;
            }
        }
        *scoreAccepted = reply.hasScore;
    }
    const auto list = d.store.medals.find(p.player);
    if (list != d.store.medals.end()) {
        for (HiscoreMedal& medal : list->second) {
            // Matched by identity rather than by position, because the list may have grown or
            // changed during the request.
            for (const HiscoreMedal& sent : p.medals) {
                if (SameMedal(medal, sent)) medal.submitted = true;
            }
        }
    }
    Save();
    return 0;
}

}  // namespace TS50
