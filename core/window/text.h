#pragma once

#include <memory>
#include <vector>

#include "core/base/clock.h"
#include "core/base/color.h"
#include "core/window/textholder.h"
#include "core/window/window.h"

namespace TS50 {

class TTextGraphic;
class TTextEdit;

// A window that shows marked-up text inside its rectangle. Its label is translated through the string table
// (unless it starts with '#' or is a number); a link ("a" tag) presses the button of the same name in the dialog
// that holds the text, and a hovered link repaints in its hover colour. Made by dialog scripts as Text{...}. Main
// thread only.
class TText : public TWindow, public TTextHolder {
    TS_DECLARE_CLASS_FACTORY(TText, TWindow, TText::Create)

public:
    static TWindow* Create();

    TText() = default;
    ~TText() override;

    void Init(TWindowStyle& style) override;
    void Draw() override;
    void SetScrollFraction(float fraction, int) override;
    bool OnMouseDown(const TWindowPoint& point) override;
    bool OnMouseUp(const TWindowPoint& point) override;
    bool OnMouseMove(const TWindowPoint& point) override;
    bool OnMouseLeave() override;

    void SetText(const TString& text) override;
    TString GetText() const override;

    // False (no graphic) for a zero width or height.
    bool CreateGraphic(const TString& text, int width, int height, int flags, const TString& face, int size,
                       const TColor& colour);
    TRect GetTextBounds() const;
    void SetRotation(float degrees, int originX, int originY);
    // The alpha the text is drawn with, 0..1 (1 unless a disabled button fades its label).
    void SetOpacity(float opacity);
    TTextGraphic* GetGraphic() const { return mGraphic; }

    // The text a label shows: "#word" gives "word", a number itself, anything else the string table's text.
    static TString TranslateLabel(const TString& label);
    // The text with every '<' and '\\' escaped, so that the markup shows it as it is.
    static TString EscapeMarkup(const TString& text);

private:
    TTextGraphic* mGraphic = nullptr;
    float mDrawScale = 1.0f;
    float mDrawOpacity = 1.0f;
    float mScrollBias = 0.5f;
    TString mPressedLink;
};

using TTabGroup = std::shared_ptr<std::vector<TTextEdit*>>;

// A one-line text editor: its own text with a blinking caret (the "cursor" tag, shown while it has the focus),
// '*' in password mode, a length limit, refused characters, non-ASCII characters only in UTF-8 or password mode,
// Tab moving round the edits of its dialog, and clipboard paste through the same checks as typing. Every change
// posts a kTextEditChanged message named after the edit. Enter goes on to the dialog (which presses its default
// button) unless the style's "keepenter" is set: then the edit takes it and posts a change. Subclasses may veto
// edits through EditCommand. Made by dialog scripts as TextEdit{...}. Main thread only.
class TTextEdit : public TText {
    TS_DECLARE_CLASS_FACTORY(TTextEdit, TText, TTextEdit::Create)

public:
    // Kinds of EditCommand.
    enum TEditKind : int { kInsert = 0, kMove = 1, kEnter = 2, kTab = 3, kPaste = 4, kRefused = 5 };

    static TWindow* Create();

    TTextEdit();
    ~TTextEdit() override;

    bool OnActivate() override;
    void Init(TWindowStyle& style) override;
    void Draw() override;
    bool OnTimer() override;
    bool OnChar(const TString& text) override;
    bool OnKeyDown(std::int8_t key, int modifiers) override;
    void OnGainFocus(TWindow* previous) override;
    void OnLoseFocus(int) override;
    void SetText(const TString& text) override;
    TString GetText() const override { return mText; }

    // Whether an edit may happen; kRefused only reports one that did not.
    virtual bool EditCommand(int kind, std::uint32_t codePoint);
    bool EditCommandText(int kind, const TString& text) { return EditCommand(kind, text.GetChar(0)); }

    void SetPassword(bool password);
    void SetUtf8(bool utf8) { mUtf8 = utf8; }
    void SetIgnore(const TString& refused) { mRefused = refused; }
    void SetLengthLimit(int limit) { mLengthLimit = limit; }
    void SetCaretEnabled(bool enabled) { mCaretEnabled = enabled; }
    void SetKeepsEnter(bool keeps) { mKeepsEnter = keeps; }
    int GetCaret() const { return mCaret; }
    bool HasFocus() const { return mFocused; }
    const TTabGroup& GetTabGroup() const { return mTabGroup; }

    void DeleteBeforeCaret();
    void UpdateDisplay();
    void JoinTabGroup();

protected:
    // The platform's clipboard text.
    virtual TString ReadClipboard() const;

private:
    void PostChanged();
    // The clipboard text cut to the limit, without refused and control characters.
    TString CleanPaste(const TString& text) const;
    bool Paste();
    // One step left (-1) or right (1); false when EditCommand refused it.
    bool MoveCaret(int step, std::uint32_t key);
    void MoveFocusInGroup();

    int mLengthLimit = 10;
    TTabGroup mTabGroup;
    TString mText;
    int mCaret = 0;
    bool mCaretEnabled = true;
    bool mUtf8 = false;
    bool mPassword = false;
    bool mCaretShown = false;
    TString mRefused;
    TClockPtr mCaretClock;
    bool mFocused = false;
    bool mKeepsEnter = false;
};

}  // namespace TS50
