#pragma once

#include "core/script/luabind.h"
#include "core/window/window.h"

namespace Brassmoor {

// The native part of the player-profile dialog (window type "ChoosePlayerWindow"). The dialog script owns up to
// kChoices toggle buttons "button0" .. "button9" and a Lua function UpdatePlayerChoices(count, current, names) that
// fills them; this window hands it the players and answers which button is selected. Its Lua functions
// (SetPlayerChoices, GetCurrentSelectedUser, GetSelectedPlayerName) live as long as the window.
class TChoosePlayer : public TS50::TWindow {
    TS_DECLARE_CLASS_FACTORY(TChoosePlayer, TS50::TWindow, TChoosePlayer::Create)

public:
    static constexpr int kChoices = 10;

    static TS50::TWindow* Create();

    TChoosePlayer();
    ~TChoosePlayer() override;

    void PostChildrenInit(TS50::TWindowStyle& style) override;

    // ---- The Lua functions, under the same names ----

    // Calls the dialog's UpdatePlayerChoices with the player count, the current player's index (-1 for none) and
    // the names of the first kChoices players.
    void SetPlayerChoices();
    // The index of the first toggled button, or -1 when none is: the dialog must not act on a player not chosen.
    int GetCurrentSelectedUser();
    // The chosen player's name; empty when none is chosen.
    TS50::TString GetSelectedPlayerName();

private:
    TS50::TLuaBindings mBindings;
};

}  // namespace Brassmoor
