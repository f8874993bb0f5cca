#pragma once

#include <functional>
#include <memory>

#include "core/base/tstring.h"
#include "core/prefs/prefsdb.h"
#include "core/script/luabind.h"

namespace TS50 {
class TScript;
class TVtHiscores;
}  // namespace TS50

namespace Brassmoor {

class TCustomCursor;

// The game's one owner of per-player data and of the display and volume choices: it holds the preferences
// database (global values and one row of values per player; a player's index is its row) and the high-score
// object, applies the saved display mode and volumes at start, and gives the screens' Lua the player functions.
// Every other part of the game reads and writes the current player's values through prefs, with
// TPrefsDB::kCurrentUser (the global values while no player is current). One instance, gPlayerManager, made by
// the game's init callback and deleted by its shutdown callback. Main thread only.
//
// Players are told apart by name: creating a player, or renaming one, to a name already in use is refused with a
// log line, and a rename carries the player's scores and medals along. The play clock is the current player's: a
// change of player (chosen, made or deleted) stores the time so far for the player it ran for and goes on from the
// new player's. Numbers from Lua become ints truncated toward zero, saturated at the int range, NaN as 0.
//
// When the player's progress stops reaching the disk (at start, or when a commit fails), the player is told once,
// by "scripts/savefailed.lua" in the window manager's script, until a commit reaches the disk again.
class PlayerManager {
public:
    // Game-mode and medal names, as the high-score object and the start-up settings know them: game mode i is
    // entry i, medal i entry 2 + i.
    static const char* const kGameModeMedalNames[4];
    // The game mode of the story, the one road that ends with a score: its table keeps each player's best.
    static constexpr int kStoryMode = 0;

    // Replaces gPlayerManager with a new manager on "user:prefsdb.dat" and "user:hiscore.dat", bound into the
    // window manager's script.
    static void Create();

    // The player functions go into the window manager's script when there is one.
    PlayerManager();
    // Takes the database and the high-score object (tests, tools); binds into script unless it is null.
    PlayerManager(std::unique_ptr<TS50::TPrefsDB> prefs, std::unique_ptr<TS50::TVtHiscores> hiscores,
                  TS50::TScript* script);
    // Takes the cursor's picture away (the window manager owns the cursor window), unbinds the Lua functions and
    // deletes the database and the high-score object.
    ~PlayerManager();
    PlayerManager(const PlayerManager&) = delete;
    PlayerManager& operator=(const PlayerManager&) = delete;

    // Sets the 1024 x 768 display mode from the global "fullscreen" (0) and "letterbox" (1), applies the volumes
    // and adds the custom cursor window to the window manager. False, with a log line, when the display mode
    // cannot be set (nothing else is done then).
    bool ApplyUserSettings();
    // The current player's "soundlevel" and "musiclevel" (thousandths, default 750) to sound groups 0 and 1, and
    // "soundoff" (0) as the sound manager's mute; nothing without a sound manager.
    void ApplyVolumes();

    TS50::TString GetCurrentUserName();
    // Empty for an index out of range.
    TS50::TString GetUserName(int index);

    // ---- The Lua functions, under the same names ----

    // Switch the platform's full screen or letterbox; on success store the global value (committed) and answer
    // true, else store nothing and answer false.
    bool ToggleFullScreen();
    bool ToggleLetterbox();
    // Flips "soundoff" (committed) and the game state's "mute"; the master volume follows the game state's mute.
    void ToggleSoundMute();
    // The table the high scores show and submit from; ignored unless mode is 0 or 1.
    void SetCurrentGameMode(int mode);
    int GetNumUsers();
    // Appends a player with the current player's volumes and mute (else the global values or the defaults) and
    // makes it current. Refused for a name in use.
    void CreateNewUser(TS50::TString name);
    // Ignored for an index out of range; a negative index leaves no player current.
    void SetCurrentUser(int index);
    // Refused for a name another player has; the scores and medals move to the new name.
    void ChangeCurrentUserName(TS50::TString name);
    // Removes player index, with its scores and medals, and makes the player before it current (the last when it
    // was the first; none when none remains). Ignored unless 0 <= index < player count.
    void DeleteUser(int index);
    bool IsNameInUse(TS50::TString name);
    // Closes every modal window above the root screen; the root stays.
    void QuitToMainMenu();
    // Adds the score for the current player in the story's game mode, whichever table the high scores show, awards
    // the medals asked for in that mode and reports "LastGameHiScore" to the game state.
    void LogHighScore(int score, bool medal1, bool medal2);
    // The play time in whole seconds (the play clock; 0 before it exists), for the content's score rule.
    int GetPlayTime();
    int NumMedalsToSubmit();
    int NumEarnedMedals();
    // The current player's medal index: empty texts out of range; GetMedalType answers -1 there.
    TS50::TString GetMedalName(int index);
    int GetMedalType(int index);
    TS50::TString GetMedalGameMode(int index);
    TS50::TString GetMedalGameData(int index);
    // Names for index 0 and 1; empty otherwise.
    TS50::TString GetVTGameModeName(int index);
    TS50::TString GetVTMedalName(int index);

    // The play clock's time, as the current player's "globalTime" (the global values' while no player is current),
    // committed unless the caller commits it with more. Nothing without a play clock.
    void SavePlayTime(bool commit = true);
    // The play clock goes on from the current player's "globalTime" (the global values' while none is current).
    void LoadPlayTime();

    // Runs after each change of player, once the play clock is the new player's (the main menu follows it).
    std::function<void()> playerChanged;
    // How many times the player was told that progress cannot be saved.
    int saveFailuresTold = 0;

    TCustomCursor* cursor = nullptr;        // made by ApplyUserSettings; owned by the window manager
    std::unique_ptr<TS50::TPrefsDB> prefs;  // commits enabled
    std::unique_ptr<TS50::TVtHiscores> hiscores;
    int gameMode = 0;  // the table the high scores show

private:
    void Bind(TS50::TScript& script);
    void TellSaveFailure(TS50::TPrefsDB::TSaveFailure why);
    void SelectUser(int index);
    // Makes player index current (as SelectUser) with the play clock going over to the player; after a deletion
    // keepTime false: the clock's player is gone, or its time was stored before the rows moved.
    void ChangeUser(int index, bool keepTime = true);
    // The index of the player called name, or -1.
    int FindUser(const TS50::TString& name);

    TS50::TLuaBindings mBindings;
};

// The program's player manager; null before the init callback and after shutdown.
extern PlayerManager* gPlayerManager;

}  // namespace Brassmoor
