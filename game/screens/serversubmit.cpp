/*
 * Runs the form that sends a player's score and medals to the online service. The fields are
 * filled from the preferences and the remembered account, and the same values go to the dialog
 * script as globals. The script calls SubmitToServer, which starts the request and a timer;
 * OnTimer then polls until the service answers. Success leaves a result in a global and closes the
 * dialog, while a failure is shown in the form, which stays open. The flag mSubmitting spans the
 * time from an accepted start to the answer.
 */
#include "game/screens/serversubmit.h"

#include "core/base/debuglog.h"
#include "core/online/hiscores.h"
#include "core/prefs/prefsdb.h"
#include "core/script/luabudget.h"
#include "core/script/luahandle.h"
#include "core/window/button.h"
#include "core/window/message.h"
#include "core/window/modalwindow.h"
#include "core/window/text.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "core/window/windowstyle.h"
#include "game/player/playermanager.h"
#include "game/screens/localised.h"

namespace Brassmoor {

using TS50::CheckedCast;
using TS50::DebugOut;
using TS50::GetWindowManager;
using TS50::LuaPushString;
using TS50::LuaRawGetGlobal;
using TS50::LuaRawSetGlobal;
using TS50::TButton;
using TS50::TLuaStackGuard;
using TS50::TMessage;
using TS50::TModalWindow;
using TS50::TPrefsDB;
using TS50::TString;
using TS50::TText;
using TS50::TTextEdit;
using TS50::TVtHiscores;
using TS50::TWindow;
using TS50::TWindowManager;
using TS50::TWindowScript;
using TS50::TWindowStyle;

namespace {

constexpr int kSubmitTimerMs = 20;
constexpr int kSubmitScore = 1, kSubmitMedals = 2;
constexpr char kAnonymousName[] = "_anonusername";

// Null when the manager, the script or its state is missing; the callers then skip their Lua part.
lua_State* ScriptState() {
    TWindowManager* manager = GetWindowManager();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    return script ? script->GetOwnLuaState() : nullptr;
}

}  // namespace

TWindow* TServerSubmit::Create() { return new TServerSubmit(); }

TServerSubmit::TServerSubmit() {
    TWindowManager* manager = GetWindowManager();
    if (TWindowScript* script = manager ? manager->GetScript() : nullptr)
        mBindings.Bind(*script, "SubmitToServer", this, &TServerSubmit::SubmitToServer);
}

TServerSubmit::~TServerSubmit() = default;

TVtHiscores* TServerSubmit::Hiscores() const { return gPlayerManager ? gPlayerManager->hiscores.get() : nullptr; }

void TServerSubmit::Init(TWindowStyle& style) {
    // Read here because SetUpFields needs the mode later, when PostChildrenInit runs.
    mMedalsMode = style.GetBool("medals", false);
    TWindow::Init(style);
}

void TServerSubmit::PostChildrenInit(TWindowStyle& style) {
    TWindow::PostChildrenInit(style);
    // The fields come first, as the button's visibility depends on their text.
    SetUpFields();
    UpdateSubmitButton();
}

// The values go to Lua as values: a name is whatever a player typed. No password is handed out: none is kept.
void TServerSubmit::SetUpFields() {
    TString name, account;
    bool remembered = false;
    std::int32_t best = 0;
    bool hasBest = false;
    if (gPlayerManager) {
        name = gPlayerManager->prefs->GetString(kAnonymousName, TString(), TPrefsDB::kCurrentUser);
        remembered = gPlayerManager->hiscores->GetAccount(&account, nullptr);
        // Whatever GetAccount may have left in the string is dropped, so an account that is not
        // remembered appears neither in the field nor in the global.
        if (!remembered) account = TString();
        hasBest = gPlayerManager->hiscores->GetPlayerScore(2, &best, nullptr, nullptr);
    }
    if (auto* edit = CheckedCast<TTextEdit>(FindChild("nameedit", -1))) edit->SetText(name);
    if (auto* edit = CheckedCast<TTextEdit>(FindChild("accountedit", -1))) edit->SetText(account);
    // The password field starts empty even for a remembered account.
    if (auto* edit = CheckedCast<TTextEdit>(FindChild("passedit", -1))) edit->SetText(TString());
    if (auto* remember = CheckedCast<TButton>(FindChild("remember", -1))) remember->SetToggleState(remembered);

    lua_State* L = ScriptState();
    if (!L) return;
    TLuaStackGuard guard(L);
    LuaPushString(L, name);
    LuaRawSetGlobal(L, "gNameEdit");
    LuaPushString(L, account);
    LuaRawSetGlobal(L, "gAccountEdit");
    lua_pushboolean(L, remembered);
    LuaRawSetGlobal(L, "gRemember");
    lua_pushboolean(L, mMedalsMode);
    LuaRawSetGlobal(L, "gMedalsMode");
    // In medals mode the script sees nil for the score, which differs from the 0 it gets when the
    // player has no best score yet.
    if (mMedalsMode) {
        lua_pushnil(L);
    } else {
        lua_pushinteger(L, hasBest ? best : 0);
    }
    LuaRawSetGlobal(L, "gEligibleScore");
}

void TServerSubmit::UpdateSubmitButton() {
    TWindow* button = FindChild("submittoserver", -1);
    if (!button) return;
    const auto* name = CheckedCast<TText>(FindChild("nameedit", -1));
    const auto* account = CheckedCast<TText>(FindChild("accountedit", -1));
    // Either field is enough, and the text is only tested for being empty: a single space already
    // shows the button.
    const bool typed = (name && name->GetText().IsNotEmpty()) || (account && account->GetText().IsNotEmpty());
    button->SetVisible(typed);
    // The button can vanish from under the pointer, so it is told here that the mouse has left.
    if (!typed) button->OnMouseLeave();
}

bool TServerSubmit::OnMessage(TMessage* message) {
    if (!message || message->GetKind() != TMessage::kTextEditChanged) return false;
    UpdateSubmitButton();
    if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
    return true;
}

void TServerSubmit::SubmitToServer(TString name, TString account, TString password, bool remember, bool medalsOnly) {
    TVtHiscores* hiscores = Hiscores();
    // One request at a time: a second would drop the first, whose score the server may already hold, unmarked.
    if (!hiscores || mSubmitting) return;
    // The parts are bits: medalsOnly gives 2, otherwise 1 | 2 gives 3, score and medals together.
    const int what = medalsOnly ? kSubmitMedals : kSubmitScore | kSubmitMedals;
    bool started;
    // A typed account takes precedence, and the name is then neither sent nor stored. Without an
    // account the name is stored for the next time the form opens, and goes out with an empty
    // password and nothing to remember. Hiscores returned a service, so gPlayerManager is not null
    // here.
    if (account.IsNotEmpty()) {
        started = hiscores->SubmitToServer(account, password, remember, what);
    } else {
        gPlayerManager->prefs->SetString(kAnonymousName, name, TPrefsDB::kCurrentUser, true);
        started = hiscores->SubmitToServer(name, TString(), false, what);
    }
    // A submission the service refused has nothing to wait for: the form says why, as it shows a failure. The
    // service takes names of plain ASCII only; any other refusal means nothing waits to be sent.
    if (!started) {
        // The test has to look at the string that was actually sent. A name containing é gives
        // SUBMIT_BADNAME, a plain ASCII one SUBMIT_NOTHING.
        const TString& under = account.IsNotEmpty() ? account : name;
        const char* why = under.IsAscii() ? "SUBMIT_NOTHING" : "SUBMIT_BADNAME";
        DebugOut(TString::Format("TServerSubmit: the submission did not start (%s)", why));
        // The script switches the form to its sending state first, and ShowError then changes the
        // controls on top of that. In the other order the script could undo the error display.
        RunSwitchModes(true);
        ShowError(Localised(why));
        return;
    }
    // Set before the timer starts, because OnTimer gives up at once when no submission is marked
    // as running.
    mSubmitting = true;
    RunSwitchModes(true);
    StartTimer(kSubmitTimerMs, 1);
}

bool TServerSubmit::OnTimer() {
    if (!mSubmitting) return false;
    TVtHiscores* hiscores = Hiscores();
    TString message;
    bool qualified = false;
    // If the service has gone away meanwhile, the status counts as 2, a failure with an empty
    // message, so the form does not wait forever.
    const int status = hiscores ? hiscores->PollRequest(&message, &qualified) : 2;
    // Still running: mSubmitting stays set, which keeps further submissions out, and the next tick
    // polls again.
    if (status == 1) return true;
    mSubmitting = false;
    if (status == 2) {
        ShowError(message);
        return false;
    }
    // The result has to be in its global before the dialog closes, so that a script reading it
    // afterwards finds it.
    SetReturnValue(qualified ? "qualified" : "success");
    TModalWindow* dialog = GetModalParent();
    TWindowManager* manager = GetWindowManager();
    if (dialog && manager) manager->CloseWindow(dialog->GetIdString());
    return false;
}

void TServerSubmit::ShowError(const TString& message) {
    if (auto* error = CheckedCast<TText>(FindChild("submiterror", -1))) {
        // Escaping makes the message appear literally, even if it contains characters that the
        // text window would read as markup.
        error->SetText(TText::EscapeMarkup(message));
        error->SetVisible(true);
    }
    if (TWindow* connect = FindChild("submitconnect", -1)) connect->SetVisible(false);
    if (TWindow* ok = FindChild("submiterrorok", -1)) ok->SetVisible(true);
    // Nothing is on its way any more: the way out is offered again.
    if (TWindow* cancel = FindChild("cancel", -1)) cancel->SetVisible(true);
    if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
}

void TServerSubmit::RunSwitchModes(bool sending) {
    lua_State* L = ScriptState();
    if (!L) return;
    TLuaStackGuard guard(L);
    LuaRawGetGlobal(L, "SwitchModes");
    // A dialog script without this function is accepted; the submission goes on without a change
    // of mode.
    if (!lua_isfunction(L, -1)) return;
    lua_pushboolean(L, sending);
    TS50::TLuaRun run(L);
    // The protected call keeps a script error from leaving this method. The error is logged, and
    // the caller carries on as if the switch had worked. An error value that is neither string nor
    // number has no text to log, hence the substitute.
    if (lua_pcall(L, 1, 0, 0) != 0) {
        DebugOut(TString::Format("TServerSubmit: SwitchModes failed: %s",
                                 lua_isstring(L, -1) ? lua_tostring(L, -1) : "(no message)"));
    }
}

void TServerSubmit::SetReturnValue(const char* value) {
    lua_State* L = ScriptState();
    if (!L) return;
    TLuaStackGuard guard(L);
    lua_pushstring(L, value);
    LuaRawSetGlobal(L, "gReturnValue");
}

}  // namespace Brassmoor
