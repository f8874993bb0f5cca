/*
 * Links the player list to a dialog whose buttons are run by a Lua script. The constructor
 * registers the functions the script may call, and once the children are set up the players are
 * pushed to the script's own fill function. The selection is not stored here: it is read from the
 * buttons' toggle states each time it is asked for.
 */
#include "game/screens/chooseplayer.h"

#include <algorithm>

#include "core/base/debuglog.h"
#include "core/prefs/prefsdb.h"
#include "core/script/luabudget.h"
#include "core/script/luahandle.h"
#include "core/window/button.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/player/playermanager.h"

namespace Brassmoor {

using TS50::CheckedCast;
using TS50::DebugOut;
using TS50::GetWindowManager;
using TS50::LuaRawGetGlobal;
using TS50::TButton;
using TS50::TLuaStackGuard;
using TS50::TString;
using TS50::TWindow;
using TS50::TWindowManager;
using TS50::TWindowScript;
using TS50::TWindowStyle;

TWindow* TChoosePlayer::Create() { return new TChoosePlayer(); }

TChoosePlayer::TChoosePlayer() {
    TWindowManager* manager = GetWindowManager();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    if (!script) return;
    mBindings.Bind(*script, "SetPlayerChoices", this, &TChoosePlayer::SetPlayerChoices);
    mBindings.Bind(*script, "GetCurrentSelectedUser", this, &TChoosePlayer::GetCurrentSelectedUser);
    mBindings.Bind(*script, "GetSelectedPlayerName", this, &TChoosePlayer::GetSelectedPlayerName);
}

TChoosePlayer::~TChoosePlayer() = default;

// The base class finishes first, so that the script fills buttons that already exist.
void TChoosePlayer::PostChildrenInit(TWindowStyle& style) {
    TWindow::PostChildrenInit(style);
    SetPlayerChoices();
}

void TChoosePlayer::SetPlayerChoices() {
    TWindowManager* manager = GetWindowManager();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    if (!script || !gPlayerManager) return;
    const int count = gPlayerManager->GetNumUsers();
    const int current = gPlayerManager->prefs->GetCurrentUser();
    lua_State* L = script->GetOwnLuaState();
    TLuaStackGuard guard(L);
    LuaRawGetGlobal(L, "UpdatePlayerChoices");
    if (!lua_isfunction(L, -1)) {
        DebugOut("TChoosePlayer: the dialog has no function UpdatePlayerChoices");
        return;
    }
    // The names go in as values: a name is whatever a player typed, never code.
    lua_pushnumber(L, count);
    // An index outside the list becomes -1: with 3 players, a current player of 3 is passed as
    // none.
    lua_pushnumber(L, current >= 0 && current < count ? current : -1);
    lua_newtable(L);
    // Lua tables count from 1, so player 0 becomes names[1]. The count above is not cut down: 12
    // players give a count of 12 but 10 names.
    for (int i = 0; i < std::min(count, kChoices); ++i) {
        LuaPushString(L, gPlayerManager->GetUserName(i));
        lua_rawseti(L, -2, i + 1);
    }
    TS50::TLuaRun run(L);
    // A failed call leaves its error value on the stack, and that value need not be a string.
    if (lua_pcall(L, 3, 0, 0) != 0) {
        DebugOut(TString::Format("TChoosePlayer: UpdatePlayerChoices failed: %s",
                                 lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no message)"));
    }
}

int TChoosePlayer::GetCurrentSelectedUser() {
    for (int i = 0; i < kChoices; ++i) {
        // Button numbers are player indices; a missing button or a child of another type is passed
        // over.
        const TButton* button = CheckedCast<TButton>(FindChild(TString::Format("button%d", i), -1));
        if (button && button->GetToggleState()) return i;
    }
    return -1;
}

TString TChoosePlayer::GetSelectedPlayerName() {
    const int selected = GetCurrentSelectedUser();
    return selected >= 0 && gPlayerManager ? gPlayerManager->GetUserName(selected) : TString();
}

}  // namespace Brassmoor
