/*
 * Carries out the player functions on the preferences database and the high-score object, which
 * must agree: the database knows a player by row, the high scores by name. A change of player goes
 * through ChangeUser, which stores the old player's time, lets SelectUser switch the database, the
 * score name and the volumes, loads the new player's time and then calls playerChanged. That order
 * matters, because the current index in the database decides whose time is written or read.
 */
#include "game/player/playermanager.h"

#include <algorithm>
#include <vector>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/online/gamestate.h"
#include "core/online/hiscores.h"
#include "core/prefs/prefsdb.h"
#include "core/script/luahandle.h"
#include "core/sound/soundmanager.h"
#include "core/system/platform.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/player/customcursor.h"
#include "game/player/playclock.h"

namespace Brassmoor {

using TS50::DebugOut;
using TS50::FileExists;
using TS50::GetGameState;
using TS50::GetPlatform;
using TS50::GetWindowManager;
using TS50::LuaPushString;
using TS50::LuaRawSetGlobal;
using TS50::TGameState;
using TS50::TLuaBindings;
using TS50::TModalWindow;
using TS50::TPlatform;
using TS50::TPrefsDB;
using TS50::TScript;
using TS50::TSoundManager;
using TS50::TSoundMute;
using TS50::TString;
using TS50::TVec2;
using TS50::TVtHiscores;
using TS50::TWindowManager;

PlayerManager* gPlayerManager = nullptr;

const char* const PlayerManager::kGameModeMedalNames[4] = {"tessary-skeleton_gamemode1", "tessary-skeleton_gamemode2",
                                                           "tessary-skeleton_medal1", "tessary-skeleton_medal2"};

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kDefaultLevel = 750;
constexpr const char* kSaveFailedScript = "scripts/savefailed.lua";

// Null without a window manager; then nothing is bound, and a save failure is only logged.
TScript* WindowScript() {
    TWindowManager* manager = GetWindowManager();
    return manager ? manager->GetScript() : nullptr;
}

}  // namespace

void PlayerManager::Create() {
    // The old manager goes first, as both bind the same Lua names and use the same files. Until
    // the new constructor has returned, gPlayerManager is null, also for a script that the
    // constructor runs.
    delete gPlayerManager;
    gPlayerManager = nullptr;
    gPlayerManager = new PlayerManager();
}

PlayerManager::PlayerManager()
    : PlayerManager(std::make_unique<TPrefsDB>(true), std::make_unique<TVtHiscores>(true), WindowScript()) {}

PlayerManager::PlayerManager(std::unique_ptr<TPrefsDB> prefsDb, std::unique_ptr<TVtHiscores> scores, TScript* script)
    : prefs(std::move(prefsDb)), hiscores(std::move(scores)) {
    // Binding comes before the save-failure check below, so a script started by TellSaveFailure
    // finds the player functions in place.
    if (script) Bind(*script);
    // Parameter 2 selects the game mode's table, parameter 1 the player's name. Entry 0 matches
    // the initial gameMode.
    hiscores->SetParameter(2, kGameModeMedalNames[0]);
    // The listener captures this, which is why the destructor has to take it out again.
    prefs->SetSaveFailureListener([this](TPrefsDB::TSaveFailure why) { TellSaveFailure(why); });
    // Opening the database may already have failed, before there was a listener to hear of it.
    if (prefs->GetSaveFailure() != TPrefsDB::TSaveFailure::kNone) TellSaveFailure(prefs->GetSaveFailure());
    const int current = prefs->GetCurrentUser();
    // A stored index past the players would make the next per-player write append empty players up to it.
    SelectUser(current < prefs->GetUserCount() ? current : -1);
}

PlayerManager::~PlayerManager() {
    // A plain pointer to a window that the window manager owns: this manager must be deleted while
    // that window still exists.
    if (cursor) cursor->SetSprite(TVec2(0.0f, 0.0f), nullptr);
    mBindings.Unbind();
    // The database is destroyed after this body; without this line, a failure reported then would
    // call into a manager half taken apart.
    if (prefs) prefs->SetSaveFailureListener(nullptr);
}

void PlayerManager::TellSaveFailure(TPrefsDB::TSaveFailure why) {
    // Counted before the script is looked for, so a failure that only reaches the log counts as
    // well.
    ++saveFailuresTold;
    TScript* script = WindowScript();
    if (!script || !FileExists(kSaveFailedScript)) {
        DebugOut(TString::Format("PlayerManager: %s is missing: the player is not told that progress cannot be saved",
                                 kSaveFailedScript));
        return;
    }
    // Every reason other than a full disk is told as SAVE_NOWRITE.
    const char* words = why == TPrefsDB::TSaveFailure::kDiskFull ? "SAVE_DISKFULL" : "SAVE_NOWRITE";
    // A value, never code text: no words can change what runs.
    lua_State* L = script->GetLuaState();
    LuaPushString(L, words);
    // Set before the script runs, which can then read it; the global stays set afterwards.
    LuaRawSetGlobal(L, "gSaveFailure");
    script->RunScript(kSaveFailedScript);
}

void PlayerManager::Bind(TScript& script) {
    // The strings are what the Lua content calls, so changing one breaks the scripts that use it,
    // while a C++ method can be renamed freely. The bindings hold this pointer and must be undone
    // before the manager goes.
    TLuaBindings& b = mBindings;
    b.Bind(script, "ToggleFullScreen", this, &PlayerManager::ToggleFullScreen);
    b.Bind(script, "ToggleLetterbox", this, &PlayerManager::ToggleLetterbox);
    b.Bind(script, "ToggleSoundMute", this, &PlayerManager::ToggleSoundMute);
    b.Bind(script, "SetCurrentGameMode", this, &PlayerManager::SetCurrentGameMode);
    b.Bind(script, "GetNumUsers", this, &PlayerManager::GetNumUsers);
    b.Bind(script, "CreateNewUser", this, &PlayerManager::CreateNewUser);
    b.Bind(script, "SetCurrentUser", this, &PlayerManager::SetCurrentUser);
    b.Bind(script, "ChangeCurrentUserName", this, &PlayerManager::ChangeCurrentUserName);
    b.Bind(script, "DeleteUser", this, &PlayerManager::DeleteUser);
    b.Bind(script, "IsNameInUse", this, &PlayerManager::IsNameInUse);
    b.Bind(script, "QuitToMainMenu", this, &PlayerManager::QuitToMainMenu);
    b.Bind(script, "LogHighScore", this, &PlayerManager::LogHighScore);
    b.Bind(script, "NumMedalsToSubmit", this, &PlayerManager::NumMedalsToSubmit);
    b.Bind(script, "NumEarnedMedals", this, &PlayerManager::NumEarnedMedals);
    b.Bind(script, "GetMedalName", this, &PlayerManager::GetMedalName);
    b.Bind(script, "GetMedalType", this, &PlayerManager::GetMedalType);
    b.Bind(script, "GetMedalGameMode", this, &PlayerManager::GetMedalGameMode);
    b.Bind(script, "GetMedalGameData", this, &PlayerManager::GetMedalGameData);
    b.Bind(script, "GetVTGameModeName", this, &PlayerManager::GetVTGameModeName);
    b.Bind(script, "GetVTMedalName", this, &PlayerManager::GetVTMedalName);
    b.Bind(script, "GetPlayTime", this, &PlayerManager::GetPlayTime);
}

bool PlayerManager::ApplyUserSettings() {
    // Only a stored 1 counts as on; any other number reads as off.
    const bool fullscreen = prefs->GetInt("fullscreen", 0, TPrefsDB::kGlobal) == 1;
    const bool letterbox = prefs->GetInt("letterbox", 1, TPrefsDB::kGlobal) == 1;
    TPlatform* platform = GetPlatform();
    if (!platform || !platform->SetDisplayMode(kScreenWidth, kScreenHeight, fullscreen, letterbox, 0)) {
        DebugOut(TString::Format("Player manager: the display mode %dx%d (%s) could not be set.", kScreenWidth,
                                 kScreenHeight, fullscreen ? "full screen" : "windowed"));
        return false;
    }
    ApplyVolumes();
    if (TWindowManager* manager = GetWindowManager()) {
        // Without a window manager no cursor is made and the pointer stays null, which the
        // destructor allows for.
        cursor = new TCustomCursor();
        manager->AddTopLevelWindow(cursor);
    }
    return true;
}

void PlayerManager::ApplyVolumes() {
    if (TSoundManager* sound = TSoundManager::Instance()) sound->ApplyPreferences(*prefs);
}

TString PlayerManager::GetCurrentUserName() { return prefs->GetString("name", TString(), TPrefsDB::kCurrentUser); }

TString PlayerManager::GetUserName(int index) {
    // Negative indices have meanings of their own in the database, such as -2 for the current
    // player, so they are turned away here instead of being passed on.
    if (index < 0 || index >= prefs->GetUserCount()) return TString();
    return prefs->GetString("name", TString(), index);
}

bool PlayerManager::ToggleFullScreen() {
    TPlatform* platform = GetPlatform();
    if (!platform) return false;
    const bool wanted = !platform->IsFullscreen();
    if (!platform->SetFullscreen(wanted)) return false;
    // Stored only once the platform has agreed, so the next start does not ask for a mode that was
    // refused.
    prefs->SetInt("fullscreen", wanted ? 1 : 0, TPrefsDB::kGlobal, true);
    return true;
}

bool PlayerManager::ToggleLetterbox() {
    TPlatform* platform = GetPlatform();
    if (!platform) return false;
    const bool wanted = !platform->GetLetterbox();
    // As with full screen, the platform's present state decides the direction, not the stored
    // value, which may differ from it.
    if (!platform->SetLetterbox(wanted)) return false;
    prefs->SetInt("letterbox", wanted ? 1 : 0, TPrefsDB::kGlobal, true);
    return true;
}

void PlayerManager::ToggleSoundMute() {
    // 0 becomes 1 and 1 becomes 0; a player without the value counts as not muted.
    const int muted = (prefs->GetInt("soundoff", 0, TPrefsDB::kCurrentUser) + 1) % 2;
    TGameState* state = GetGameState();
    if (state) state->SetStateInt("mute", muted);
    // Must come before ApplyVolumes, which reads the preferences and would otherwise apply the old
    // mute.
    prefs->SetInt("soundoff", muted, TPrefsDB::kCurrentUser, true);
    ApplyVolumes();
    // A handler of the game state may answer for the mute; it has the last word, as the store's own reaction to
    // "mute" only runs when no handler took the value.
    if (TSoundManager* sound = TSoundManager::Instance())
        sound->SetMuted(TSoundMute::kGameState, state && state->QueryMuteGame());
}

void PlayerManager::SetCurrentGameMode(int mode) {
    if (mode != 0 && mode != 1) return;
    // Remembered so that LogHighScore can return to this table after it has switched to the
    // story's.
    gameMode = mode;
    hiscores->SetParameter(2, kGameModeMedalNames[mode]);
}

int PlayerManager::GetNumUsers() { return prefs->GetUserCount(); }

void PlayerManager::CreateNewUser(TString name) {
    if (FindUser(name) >= 0) {
        DebugOut(TString::Format("Player manager: a player called \"%s\" exists already; none was made.", name));
        return;
    }
    // The count is the index of the first free row: with two players, in rows 0 and 1, the new one
    // gets row 2. Writing the name there creates the row.
    const int row = prefs->GetUserCount();
    prefs->SetString("name", name, row, true);
    // The values are read from the player who is still current, so the copying has to be done
    // before ChangeUser.
    for (const char* key : {"soundlevel", "musiclevel"})
        prefs->SetInt(key, prefs->GetInt(key, kDefaultLevel, TPrefsDB::kCurrentUser), row, true);
    prefs->SetInt("soundoff", prefs->GetInt("soundoff", 0, TPrefsDB::kCurrentUser), row, true);
    // Stores the former player's time first. The new row has no "globalTime" yet, so the clock
    // then starts from 0.
    ChangeUser(row);
}

void PlayerManager::SetCurrentUser(int index) {
    if (index >= prefs->GetUserCount()) return;
    // Choosing the current player again only renews the score name and the volumes: the clock runs
    // on and playerChanged is not called. Every negative index counts as -1, nobody.
    if ((index < 0 ? -1 : index) == prefs->GetCurrentUser()) {
        SelectUser(index);
        return;
    }
    ChangeUser(index);
}

void PlayerManager::ChangeCurrentUserName(TString name) {
    const int current = prefs->GetCurrentUser();
    // The stored index can be -1 or lie past the last player; writing a name there would not
    // rename anyone.
    if (current < 0 || current >= prefs->GetUserCount()) {
        DebugOut("Player manager: no player is current; no name was changed.");
        return;
    }
    const int holder = FindUser(name);
    // The player's own name again is no clash, and it costs no write and no log line.
    if (holder == current) return;
    if (holder >= 0) {
        DebugOut(TString::Format("Player manager: a player called \"%s\" exists already; the name stays.", name));
        return;
    }
    // Read before the write below replaces it, because the high scores find the player's entries
    // by the old name.
    const TString previous = GetUserName(current);
    prefs->SetString("name", name, current, true);
    hiscores->RenamePlayer(previous, name);
    // Later scores are filed under this parameter, so it has to follow the new name.
    hiscores->SetParameter(1, name);
}

void PlayerManager::DeleteUser(int index) {
    const int count = prefs->GetUserCount();
    // -2 would read as the current player and the count as nobody: neither names a player to delete.
    if (index < 0 || index >= count) {
        DebugOut(TString::Format("Player manager: no player %d to delete (%d players).", index, count));
        return;
    }
    // The deleted player's time goes with the player; another's is stored while its row is still where it was.
    if (index != prefs->GetCurrentUser()) SavePlayTime();
    // The high scores come first: once the row is gone, the same index names the next player or
    // nobody, and the wrong scores would be deleted.
    hiscores->DeletePlayer(GetUserName(index));
    prefs->DeleteUser(index);
    // Of players 0 to 2, deleting 2 selects 1, and deleting 0 selects the last that remains, now
    // row 1. Deleting the only player gives 0 - 1 = -1, nobody.
    const int next = index - 1 >= 0 ? index - 1 : prefs->GetUserCount() - 1;
    ChangeUser(next, false);
}

bool PlayerManager::IsNameInUse(TString name) { return FindUser(name) >= 0; }

void PlayerManager::QuitToMainMenu() {
    TWindowManager* manager = GetWindowManager();
    if (!manager) return;
    // From a snapshot, top first: each window above the root is asked to close once, so the loop ends whatever the
    // closing does to the stack or however long the windows wait for deletion.
    const std::vector<TModalWindow*> stack = manager->GetModalStack();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        TModalWindow* window = *it;
        if (window == manager->GetScreen() || !window->GetParent()) continue;
        // Read again for each window, since closing one may have removed others from the stack; a
        // window no longer in it is passed over.
        const std::vector<TModalWindow*>& now = manager->GetModalStack();
        if (std::find(now.begin(), now.end(), window) == now.end()) continue;
        manager->CloseWindow(window->GetIdString());
    }
}

// The mode the high scores show lasts the run; the story's score must not follow it into another table.
void PlayerManager::LogHighScore(int score, bool medal1, bool medal2) {
    hiscores->SetParameter(2, kGameModeMedalNames[kStoryMode]);
    hiscores->AddScore(score, true, TString());
    if (medal1) hiscores->AddMedal(kGameModeMedalNames[2], false, "12345");
    if (medal2) hiscores->AddMedal(kGameModeMedalNames[3], true, "12345");
    // Puts back the table that the screens were showing.
    hiscores->SetParameter(2, kGameModeMedalNames[gameMode]);
    // The score is recorded even without a game state; it is just not reported.
    if (TGameState* state = GetGameState()) state->SetStateInt("LastGameHiScore", score);
}

// The division drops the rest: 59,999 milliseconds are 59 seconds.
int PlayerManager::GetPlayTime() { return gPlayClock ? static_cast<int>(gPlayClock->GetTime() / 1000) : 0; }

int PlayerManager::NumMedalsToSubmit() { return hiscores->GetUnsubmittedMedalCount(); }

int PlayerManager::NumEarnedMedals() { return hiscores->GetMedalCount(); }

TString PlayerManager::GetMedalName(int index) {
    TString name;
    // GetMedal takes null for each field that is not wanted. Its answer is not needed here, as the
    // name starts out empty.
    hiscores->GetMedal(index, &name, nullptr, nullptr, nullptr);
    return name;
}

int PlayerManager::GetMedalType(int index) {
    bool perMode = false;
    if (!hiscores->GetMedal(index, nullptr, &perMode, nullptr, nullptr)) return -1;
    // The medal's flag as a number, which leaves -1 free to mean that there is no such medal.
    return perMode ? 1 : 0;
}

TString PlayerManager::GetMedalGameMode(int index) {
    TString mode;
    hiscores->GetMedal(index, nullptr, nullptr, &mode, nullptr);
    return mode;
}

TString PlayerManager::GetMedalGameData(int index) {
    TString data;
    hiscores->GetMedal(index, nullptr, nullptr, nullptr, &data);
    return data;
}

TString PlayerManager::GetVTGameModeName(int index) {
    return index == 0 || index == 1 ? TString(kGameModeMedalNames[index]) : TString();
}

TString PlayerManager::GetVTMedalName(int index) {
    return index == 0 || index == 1 ? TString(kGameModeMedalNames[2 + index]) : TString();
}

void PlayerManager::SavePlayTime(bool commit) {
    if (!gPlayClock) return;
    const int current = prefs->GetCurrentUser();
    // A stored index past the players (left by a deletion) would make the write append empty players up to it.
    if (current >= prefs->GetUserCount()) return;
    // With no current player the time goes to the global values, where LoadPlayTime reads it back
    // under the same condition.
    prefs->SetInt("globalTime", gPlayClock->GetTime(), current < 0 ? TPrefsDB::kGlobal : current, commit);
}

void PlayerManager::LoadPlayTime() {
    // The clock is set, not added to, so the time of the player before does not leak into this
    // one's.
    if (gPlayClock) gPlayClock->SetTime(prefs->GetInt("globalTime", 0, TPrefsDB::kCurrentUser));
}

void PlayerManager::ChangeUser(int index, bool keepTime) {
    // Has to precede SelectUser, or the old player's time would be written into the new player's
    // row.
    if (keepTime) SavePlayTime();
    SelectUser(index);
    LoadPlayTime();
    // Last, so that the listener finds the new player, the volumes and the clock already in place.
    if (playerChanged) playerChanged();
}

void PlayerManager::SelectUser(int index) {
    // An index past the players changes nothing, so the former player stays current.
    if (index >= prefs->GetUserCount()) return;
    // The current player lasts into the next run; an unchanged one costs no write.
    if (prefs->GetCurrentUser() != (index < 0 ? -1 : index)) {
        prefs->SetCurrentUser(index);
        prefs->Commit();
    }
    // With nobody current, the score name and the volumes stay as they were.
    if (index < 0) return;
    hiscores->SetParameter(1, GetUserName(index));
    // Applied even when the index did not change, so the constructor's call brings in the stored
    // player's volumes at start.
    ApplyVolumes();
}

int PlayerManager::FindUser(const TString& name) {
    const int count = prefs->GetUserCount();
    for (int i = 0; i < count; ++i) {
        // The first matching row wins. A row without a stored name reads as empty and so matches
        // an empty name.
        if (prefs->GetString("name", TString(), i) == name) return i;
    }
    return -1;
}

}  // namespace Brassmoor
