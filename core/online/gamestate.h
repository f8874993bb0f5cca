#pragma once

#include <map>
#include <vector>

#include "core/base/rtti.h"
#include "core/base/tstring.h"
#include "core/script/luabind.h"

namespace TS50 {

class TScript;

// A listener on the game-state store: sees every write, may rewrite every read, and answers the game's yes/no
// questions. Owned by the store from the moment it is added.
class TGameStateHandler {
public:
    virtual ~TGameStateHandler() = default;
    // Sees a write that is already stored; true stops the offering (later handlers and the mute reaction).
    virtual bool SetValue(const char* key, const char* value) = 0;
    // May replace the value of a read; null keeps the current one.
    virtual const char* GetValue(const char* key, const char* current) { return (void)key, current; }
    virtual bool QueryRestartMode() { return false; }
    virtual bool QueryJumpToMenu() { return false; }
    virtual bool QueryMuteGame() { return false; }
    virtual bool QueryPaused() { return false; }
    virtual void Shutdown() { mShutDown = true; }

    bool IsShutDown() const { return mShutDown; }

private:
    bool mShutDown = false;
};

// The process-wide table of text values by key through which the game reports its state to its handlers and
// to Lua. Writes are stored before any handler sees them; handlers may rewrite reads but cannot veto a write.
// Main thread only.
class TGameState {
    TS_DECLARE_ROOT_CLASS(TGameState)

public:
    TGameState();
    // Shuts every handler down, then deletes them, then the values; removes its Lua functions.
    virtual ~TGameState();
    TGameState(const TGameState&) = delete;
    TGameState& operator=(const TGameState&) = delete;

    // The stored value (a missing key is entered empty), then rewritten by each handler in order.
    TString GetState(const TString& key);
    // Stores the value ("++name" stores name's number + 1 instead), then offers it to the handlers in order;
    // when none takes it, a change of "mute" sets or clears the sound manager's game-state mute.
    void SetState(const TString& key, const TString& value);
    void SetStateInt(const TString& key, int value);

    // The first handler saying yes wins; without one, "mute" as a number.
    bool QueryMuteGame();
    bool QueryRestartMode();
    bool QueryJumpToMenu();

    // Appends a handler; the store owns it. Null is ignored.
    void AddHandler(TGameStateHandler* handler);

    // Binds "GetState", "_SetState", "QueryMuteGame", "QueryRestartMode" and "QueryJumpToMenu" into the script
    // (the window manager's script); they are removed again when the store goes.
    void BindLua(TScript& script);

private:
    void SetStateFromLua(TString key, TString value) { SetState(key, value); }
    TString GetStateFromLua(TString key) { return GetState(key); }

    std::map<TString, TString> mValues;
    std::vector<TGameStateHandler*> mHandlers;
    TLuaBindings mBindings;
};

// The store; made at the first call while the platform facade stands, until DeleteGameState. Null before the
// facade exists and after the deletion: callers skip their work then.
TGameState* GetGameState();
// Called by the platform facade's construction: from then on GetGameState may make the store.
void AllowGameState();
// Deletes the store and forgets it; no new one is made for the rest of the facade's life.
void DeleteGameState();
// Hands the handler to the store (made when needed); without a store the handler is deleted.
void AddGameStateHandler(TGameStateHandler* handler);

}  // namespace TS50
