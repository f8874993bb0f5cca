#pragma once

#include "core/asset/assetmanager.h"
#include "core/base/random.h"
#include "core/window/text.h"

namespace Brassmoor {

// The game's text edit (window type "TextEdit"): the engine's edit in UTF-8 mode with a typing click per typed
// character, an initial text that the first key or click removes (style "clearinitial"), and a window of its
// dialog (style "enablewindow", typically the OK button) that is shown and enabled only while the field holds text.
class TCustomTextEdit : public TS50::TTextEdit {
    TS_DECLARE_CLASS_FACTORY(TCustomTextEdit, TS50::TTextEdit, TCustomTextEdit::Create)

public:
    static constexpr int kTypingSounds = 4;

    static TS50::TWindow* Create();

    TCustomTextEdit();

    void Init(TS50::TWindowStyle& style) override;
    bool OnMouseUp(const TS50::TWindowPoint& point) override;
    bool OnChar(const TS50::TString& text) override;
    bool OnKeyDown(std::int8_t key, int modifiers) override;
    bool EditCommand(int kind, std::uint32_t codePoint) override;

    // False while the initial text is still waiting for the first key or click.
    bool IsCleared() const { return mCleared; }

private:
    static TS50::TString TypingSoundName(int number);
    void Clear();
    void PlayTypingSound();
    // Shows and enables the enable window when the text, as it is now, holds a character; hides it otherwise.
    void UpdateEnableWindow();

    TS50::TAssetMap mTypingSounds;
    TS50::TRandom mRandom;
    TS50::TString mEnableWindow;
    bool mCleared = true;
};

}  // namespace Brassmoor
