/*
 * Keeps the game's text values and passes reads, writes and yes/no questions along a list of
 * handlers in the order they were added. Reads run through the whole list, each handler working on
 * the previous one's result, while writes and questions stop at the first that answers true. A
 * single store is made on demand, between AllowGameState and DeleteGameState, and owns its
 * handlers.
 */
#include "core/online/gamestate.h"

#include <cstdlib>

#include "core/script/script.h"
#include "core/sound/soundmanager.h"
#include "core/system/platform.h"

namespace TS50 {

namespace {

TGameState* gGameState = nullptr;
// Set by the facade's construction, cleared by DeleteGameState: a store asked for during the teardown would
// outlive every owner.
bool gStoreAllowed = false;

bool CanHaveGameState() { return gStoreAllowed && GetPlatform() != nullptr; }

// "2" counts as set; "0", an empty text and "true" do not.
bool IsNonZeroNumber(const TString& value) { return std::atoi(value.CStr()) != 0; }

}  // namespace

TGameState::TGameState() = default;

TGameState::~TGameState() {
    // The Lua functions go first, since they call into this object.
    mBindings.Unbind();
    // Every handler is shut down before the first is deleted, so none is gone while another is
    // still shutting down. The list is then emptied before the deletions, so it holds no dangling
    // pointers while destructors run.
    for (TGameStateHandler* handler : mHandlers) handler->Shutdown();
    const std::vector<TGameStateHandler*> handlers = std::move(mHandlers);
    mHandlers.clear();
    for (TGameStateHandler* handler : handlers) delete handler;
}

TString TGameState::GetState(const TString& key) {
    TString value = mValues[key];
    // By index: a handler may add handlers while it is asked.
    for (std::size_t i = 0; i < mHandlers.size(); ++i) {
        // The new text is built before value is assigned, so a handler may return the very pointer
        // it was given. The result is not written back to the table.
        if (const char* replaced = mHandlers[i]->GetValue(key.CStr(), value.CStr())) value = TString(replaced);
    }
    return value;
}

void TGameState::SetState(const TString& key, const TString& value) {
    TString name = key;
    TString stored = value;
    if (key.ByteLength() >= 2 && key.CStr()[0] == '+' && key.CStr()[1] == '+') {
        name = key.Substring(2);
        // The count starts from the value as handlers rewrite it: "++laps" with laps read as "4"
        // stores "5", and a missing key gives "1".
        stored = TString::Format("%d", std::atoi(GetState(name).CStr()) + 1);
    }
    // Read before the overwrite, because the mute step below needs the old value.
    const TString previous = mValues[name];
    mValues[name] = stored;
    for (std::size_t i = 0; i < mHandlers.size(); ++i) {
        if (mHandlers[i]->SetValue(name.CStr(), stored.CStr())) return;
    }
    if (name != "mute") return;
    const bool muted = IsNonZeroNumber(stored);
    // Going from "1" to "2" is no change of mute, so the sound manager is not called.
    if (muted == IsNonZeroNumber(previous)) return;
    if (TSoundManager* sound = TSoundManager::Instance()) sound->SetMuted(TSoundMute::kGameState, muted);
}

void TGameState::SetStateInt(const TString& key, int value) { SetState(key, TString::Format("%d", value)); }

bool TGameState::QueryMuteGame() {
    for (std::size_t i = 0; i < mHandlers.size(); ++i) {
        if (mHandlers[i]->QueryMuteGame()) return true;
    }
    // Read through GetState, so handlers that said no can still rewrite "mute".
    return IsNonZeroNumber(GetState("mute"));
}

bool TGameState::QueryRestartMode() {
    for (std::size_t i = 0; i < mHandlers.size(); ++i) {
        if (mHandlers[i]->QueryRestartMode()) return true;
    }
    return false;
}

bool TGameState::QueryJumpToMenu() {
    for (std::size_t i = 0; i < mHandlers.size(); ++i) {
        if (mHandlers[i]->QueryJumpToMenu()) return true;
    }
    return false;
}

void TGameState::AddHandler(TGameStateHandler* handler) {
    // The loops above check the list's size at each step, so a handler added during one is still
    // reached in that pass.
    if (handler) mHandlers.push_back(handler);
}

void TGameState::BindLua(TScript& script) {
    mBindings.Bind(script, "GetState", this, &TGameState::GetStateFromLua);
    mBindings.Bind(script, "_SetState", this, &TGameState::SetStateFromLua);
    mBindings.Bind(script, "QueryMuteGame", this, &TGameState::QueryMuteGame);
    mBindings.Bind(script, "QueryRestartMode", this, &TGameState::QueryRestartMode);
    mBindings.Bind(script, "QueryJumpToMenu", this, &TGameState::QueryJumpToMenu);
}

TGameState* GetGameState() {
    if (!gGameState && CanHaveGameState()) gGameState = new TGameState();
    return gGameState;
}

void AllowGameState() { gStoreAllowed = true; }

void DeleteGameState() {
    // The flag and the pointer are cleared before the delete, so a handler calling GetGameState
    // while it shuts down gets null, neither the dying store nor a new one.
    gStoreAllowed = false;
    TGameState* state = gGameState;
    gGameState = nullptr;
    delete state;
}

// Takes ownership in both cases, so the caller must not use the pointer afterwards unless it knows
// that a store exists.
void AddGameStateHandler(TGameStateHandler* handler) {
    if (TGameState* state = GetGameState()) {
        state->AddHandler(handler);
    } else {
        delete handler;
    }
}

}  // namespace TS50
