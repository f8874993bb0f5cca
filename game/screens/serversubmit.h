#pragma once

#include "core/base/tstring.h"
#include "core/script/luabind.h"
#include "core/window/window.h"

namespace TS50 {
class TVtHiscores;
}  // namespace TS50

namespace Brassmoor {

// The form that sends the player's best score, the medals, or both to the high-score server (window type
// "SubmitWindow"; style "medals" true for the medals-only form). Its layout script holds the edits "nameedit"
// (anonymous name), "accountedit" and "passedit", the texts "submitconnect" and "submiterror", the buttons
// "submittoserver" and "submiterrorok", and the Lua function SwitchModes(sending) that swaps the editing parts for
// the sending ones.
//
// Once its children exist the form fills the edits (the last anonymous name, the remembered account, never a
// password) and hands the same values to Lua as the globals gNameEdit, gAccountEdit, gRemember, gMedalsMode and
// gEligibleScore (the best local score; not set in the medals form). The submit button shows only while a name or
// an account is typed. SubmitToServer (a Lua function as long as the form lives) starts the request, which is
// polled every 20 ms: on success gReturnValue becomes "qualified" or "success" and the form's dialog closes; on
// failure, or when the service refused to start it (a name it does not take, nothing to send), the reason shows
// in "submiterror" as plain text, in place of the edits, with "cancel" offered again. While a request runs a new
// one is not started, and the layout offers no cancel: a request on its way reaches the server whatever the form
// does.
class TServerSubmit : public TS50::TWindow {
    TS_DECLARE_CLASS_FACTORY(TServerSubmit, TS50::TWindow, TServerSubmit::Create)

public:
    static TS50::TWindow* Create();

    TServerSubmit();
    ~TServerSubmit() override;

    void Init(TS50::TWindowStyle& style) override;
    void PostChildrenInit(TS50::TWindowStyle& style) override;
    bool OnMessage(TS50::TMessage* message) override;
    bool OnTimer() override;

    // The Lua function of the same name. With an account the submission goes under it (remembered when asked);
    // without one it goes anonymously under name, which is kept as the player's "_anonusername".
    void SubmitToServer(TS50::TString name, TS50::TString account, TS50::TString password, bool remember,
                        bool medalsOnly);

    bool IsSubmitting() const { return mSubmitting; }

private:
    void SetUpFields();
    void UpdateSubmitButton();
    void ShowError(const TS50::TString& message);
    // Calls the layout's SwitchModes with the flag.
    void RunSwitchModes(bool sending);
    void SetReturnValue(const char* value);
    TS50::TVtHiscores* Hiscores() const;

    TS50::TLuaBindings mBindings;
    bool mMedalsMode = false;
    bool mSubmitting = false;
};

}  // namespace Brassmoor
