#pragma once

#include <cstdint>
#include <memory>

#include "core/base/tstring.h"
#include "core/online/hiscoreprotocol.h"

namespace TS50 {

// The engine's high-score service: one local score table per game mode, the medals each player has earned, the
// server accounts players chose to remember, and the exchange with a high-score server. Main thread only; a
// server request runs in the transport and is polled.
//
// The state lives in "user:hiscore.dat", read once at construction and rewritten whole (atomically) after every
// change; the write and its flush to disk run on a thread of the object's own, and the destructor waits for the
// last save. Copies left beside the file by saves that were killed are removed when it is read. A file that fails
// its check is logged and renamed to "hiscore.dat.damaged" beside it (".damaged.2" and on when that name is taken),
// so the next save does not destroy it. Something other than a regular file in its place is not read (nor waited
// for, as a FIFO would make it) and not replaced.
// Passwords are never kept, in memory or on disk: a remembered account keeps the user name, and the player types
// the password for each submission.
//
// Server text (messages, names, category names) is handed out as plain text for the screens to show literally.
class TVtHiscores {
public:
    // persist false: nothing is ever written. An empty transport sends over the engine's HTTP client.
    explicit TVtHiscores(bool persist, THiscoreTransport transport = THiscoreTransport());
    ~TVtHiscores();
    TVtHiscores(const TVtHiscores&) = delete;
    TVtHiscores& operator=(const TVtHiscores&) = delete;

    // kind 0 the request language (ignored when "settings.xml" fixes it), 1 the current player, 2 the game mode.
    void SetParameter(int kind, const TString& value);

    // Adds a score of the current player in the current game mode and saves. keepBest: the player keeps one row,
    // the best. The table stays sorted (a new score after older equal ones) and holds at most 500 rows.
    void AddScore(std::int32_t score, bool keepBest, const TString& gameData);
    // local: rows of the current game mode's table (0 when none); else rows of the last server list.
    std::int32_t GetScoreCount(bool local) const;
    // False, outputs untouched, when there is no such row. Null outputs are skipped.
    bool GetScore(bool local, std::int32_t index, std::int32_t* rank, TString* name, bool* anonymous,
                  std::int32_t* score, TString* gameData) const;
    // kind 0: the current player's best unsubmitted row in this game mode; 1: the player's entry in the last server
    // list; 2: the player's best row. False (outputs untouched) when there is none or the kind is unknown.
    bool GetPlayerScore(int kind, std::int32_t* score, std::int32_t* rank, TString* gameData) const;
    // Removes the player's rows (re-ranking the rest), medals and remembered account, and saves.
    void DeletePlayer(const TString& player);
    // Moves the player's rows, medals and remembered account to the name newName (joining what newName already
    // holds), and saves. The current player follows when it was the one renamed.
    void RenamePlayer(const TString& player, const TString& newName);

    // Awards a medal to the current player unless held ("game" medals once, per-mode ones once per game mode).
    void AddMedal(const TString& medalName, bool perMode, const TString& gameData);
    std::int32_t GetMedalCount() const;
    std::int32_t GetUnsubmittedMedalCount() const;
    bool GetMedal(std::int32_t index, TString* medalName, bool* perMode, TString* mode, TString* gameData) const;

    // The current player's remembered user name; the password output is always set empty (it is never kept).
    bool GetAccount(TString* userName, TString* password) const;

    // Server requests. One at a time: a new one drops the one before.
    void RequestCategories();
    std::int32_t GetCategoryCount() const;
    bool GetCategoryName(std::int32_t index, TString* name) const;
    // A category index outside the received list asks for no category.
    void RequestScores(std::int32_t categoryIndex);
    // what bit 0 submits the player's best score, bit 1 the medals. True when a request started.
    bool SubmitToServer(const TString& userName, const TString& password, bool remember, int what);
    // 0 finished (reply taken), 1 still running, 2 failed (message set). The request keeps the submitting player
    // and game mode, so switching or deleting players while it runs changes nothing it marks.
    int PollRequest(TString* message, bool* scoreAccepted);

    // Returns once every change so far is on disk (or its save has failed, logged).
    void WaitForSave();

private:
    struct TData;
    void Load();
    void Save();
    void ReadSettings();
    bool SubmitScore(const TString& userName, const TString& password, bool remember, bool withMedals);
    bool SubmitMedals(const TString& userName, const TString& password, bool remember);
    void Remember(const TString& userName, bool remember);
    void Start(const THiscoreRequest& request, int kind);
    bool CheckReply(const THiscoreReply& reply);
    int FinishRequest(const TString& replyText, bool* scoreAccepted);
    TString ChooseFailureMessage() const;
    bool FindBestPlayerRow(bool skipSubmitted, std::int32_t* score, std::int32_t* rank, TString* gameData) const;
    bool FindServerEntry(std::int32_t* score, std::int32_t* rank, TString* gameData) const;

    std::unique_ptr<TData> mData;
};

}  // namespace TS50
