#include "game/screens/customtextedit.h"

#include "core/sound/sound.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowstyle.h"

namespace Brassmoor {

using TS50::InvalidateWindows;
using TS50::kSoundLookup;
using TS50::kWindowEnabled;
using TS50::kWindowVisible;
using TS50::TModalWindow;
using TS50::TSound;
using TS50::TString;
using TS50::TWindow;
using TS50::TWindowPoint;
using TS50::TWindowStyle;

TWindow* TCustomTextEdit::Create() { return new TCustomTextEdit(); }

TCustomTextEdit::TCustomTextEdit() {
    for (int n = 1; n <= kTypingSounds; ++n) mTypingSounds.AddAsset(TypingSoundName(n), nullptr, false);
    SetUtf8(true);
}

TString TCustomTextEdit::TypingSoundName(int number) {
    return TString::Format("audio/sfx/sfx_typing_%02d.ogg?group=0", number);
}

void TCustomTextEdit::Init(TWindowStyle& style) {
    mCleared = !style.GetBool("clearinitial", false);
    mEnableWindow = style.GetString("enablewindow", "");
    TTextEdit::Init(style);
}

bool TCustomTextEdit::OnMouseUp(const TWindowPoint& point) {
    if (mCleared) return TTextEdit::OnMouseUp(point);
    Clear();
    UpdateEnableWindow();
    return true;
}

bool TCustomTextEdit::OnChar(const TString& text) {
    const int before = GetText().Length();
    const bool handled = TTextEdit::OnChar(text);
    if (GetText().Length() > before) PlayTypingSound();
    UpdateEnableWindow();
    return handled;
}

bool TCustomTextEdit::OnKeyDown(std::int8_t key, int modifiers) {
    const bool handled = TTextEdit::OnKeyDown(key, modifiers);
    UpdateEnableWindow();
    return handled;
}

bool TCustomTextEdit::EditCommand(int kind, std::uint32_t codePoint) {
    if (!mCleared) {
        Clear();
        // A caret move or deletion was meant for the text just removed: carried out on the empty text it would
        // put the caret outside it.
        if (kind == kMove) return false;
    }
    return TTextEdit::EditCommand(kind, codePoint);
}

void TCustomTextEdit::Clear() {
    mCleared = true;
    SetText(TString());
}

void TCustomTextEdit::PlayTypingSound() {
    const TString name = TypingSoundName(mRandom.RandomInt(1, kTypingSounds));
    if (const std::shared_ptr<TSound> sound = mTypingSounds.Get<TSound>(name, kSoundLookup)) sound->Play(false, 0.0f);
}

// The state follows the text's length after the edit: deletions by any key, pastes and the clearing of the initial
// text all count, where a rule that guesses the length before the edit goes wrong.
void TCustomTextEdit::UpdateEnableWindow() {
    if (mEnableWindow.IsEmpty()) return;
    TModalWindow* dialog = GetModalParent();
    TWindow* target = dialog ? dialog->FindChild(mEnableWindow, -1) : nullptr;
    if (!target || target == this) return;
    const std::uint32_t shown = kWindowEnabled | kWindowVisible;
    const bool holdsText = mCleared && GetText().Length() > 0;
    target->SetFlags(holdsText ? target->GetFlags() | shown : target->GetFlags() & ~shown);
    InvalidateWindows();
}

}  // namespace Brassmoor
