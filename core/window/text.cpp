/*
 * Shows marked-up text in a window and builds a text editor on top of it. TText leaves the layout
 * to a TTextGraphic that it owns; until CreateGraphic has made one, drawing, scrolling, links and
 * new text have no effect. TTextEdit keeps the plain string and the caret itself, and
 * UpdateDisplay turns them into escaped markup for TText::SetText. Typing, deleting and pasting
 * ask EditCommand first, then change the string, refresh the display and post a change message.
 * The edits of one dialog share a vector of plain pointers for Tab, so an edit must take itself
 * out before it dies.
 */
#include "core/window/text.h"

#include <algorithm>

#include "core/asset/asset.h"
#include "core/base/debuglog.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/system/platform.h"
#include "core/text/stringtable.h"
#include "core/text/textgraphic.h"
#include "core/window/button.h"
#include "core/window/message.h"
#include "core/window/windowmanager.h"
#include "core/window/windowstyle.h"

namespace TS50 {

namespace {

// The timer samples the blink clock, so this period sets how late a change of the caret may show,
// not how fast it blinks.
constexpr int kCaretTickMs = 200;
constexpr int kBlinkPeriodMs = 800;
constexpr int kBlinkHiddenMs = 400;

TTextPoint ToTextPoint(const TWindowPoint& point) {
    TTextPoint p;
    p.x = point.x;
    p.y = point.y;
    return p;
}

// Accepts digits and dots in any arrangement, so "1.2.3" and the empty label count as numbers,
// while "-5" does not and is looked up in the string table.
bool IsNumberLabel(const TString& label) {
    for (std::int32_t i = 0; i < label.Length(); ++i) {
        const std::uint32_t c = label.GetChar(i);
        if ((c < '0' || c > '9') && c != '.') return false;
    }
    return true;
}

// Finds the first other edit of a dialog whose tab group does not hold the joining edit yet.
class TextSpider : public TWindowSpider {
public:
    explicit TextSpider(TTextEdit* joining) : mJoining(joining) {}
    bool Visit(TWindow* w) override {
        auto* edit = w != mJoining ? CheckedCast<TTextEdit>(w) : nullptr;
        // The joining edit lands here too, so its own children are searched like those of a plain
        // window. A false result stops one level of the walk; returning !found carries the stop
        // outward through the nested walks.
        if (!edit) {
            w->ForEachChild(*this);
            return !found;
        }
        // An edit that has not joined a group yet has none to share.
        const TTabGroup& group = edit->GetTabGroup();
        if (!group || std::find(group->begin(), group->end(), mJoining) != group->end()) return true;
        found = group;
        return false;
    }
    TTabGroup found;

private:
    TTextEdit* mJoining;
};

}  // namespace

// ---- TText ----------------------------------------------------------------------------------------------------

TWindow* TText::Create() { return new TText(); }

TText::~TText() { delete mGraphic; }

// A backslash has to be escaped along with the opening bracket, or one typed by a user would
// escape the character after it. The result may be longer than the input, so positions in the
// plain text do not fit it.
TString TText::EscapeMarkup(const TString& text) {
    TString out;
    for (std::int32_t i = 0; i < text.Length(); ++i) {
        const std::uint32_t c = text.GetChar(i);
        if (c == '<' || c == '\\') out.AppendChar('\\');
        out.AppendChar(c);
    }
    return out;
}

// The '#' test comes first, so "#12" gives "12". Without a platform or a string table the label
// comes back unchanged.
TString TText::TranslateLabel(const TString& label) {
    if (label.GetChar(0) == '#') return label.Substring(1);
    if (IsNumberLabel(label)) return label;
    const TPlatform* platform = GetPlatform();
    TStringTable* table = platform ? platform->GetStringTable() : nullptr;
    return table ? table->GetString(label) : label;
}

// The font table holds the face at 1, the size at 2 and the colour at 3, and an absent entry keeps
// its default. The label is translated only while the window manager's label translation is on,
// which TTextEdit::Init turns off around its call.
void TText::Init(TWindowStyle& style) {
    const TString name = style.GetString("name", "");
    TString label = style.GetString("label", "");
    TString face = "__DEFAULT";
    int size = 16;
    TColor colour(0, 1, 0, 1);
    if (TLuaTable* font = style.GetTable("font")) {
        face = font->GetStringAt(1, face);
        // A face the style names is data, which stays inside the asset tree.
        if (!IsAssetTreePath(face.CStr())) {
            DebugOut(
                TString::Format("TText: font %s refused: fonts named by a window's style stay inside the asset "
                                "tree",
                                face));
            face = "__DEFAULT";
        }
        size = ClampFontSize(font->GetNumberAt(2, size));
        colour = font->GetColorAt(3, colour);
        // The table object belongs to this function once GetTable returns it.
        delete font;
    }
    // Catches a 0 left by ClampFontSize; a style without a font table keeps 16.
    if (size == 0) size = 12;
    TWindowManager* manager = GetWindowManager();
    if (label.IsNotEmpty() && manager && manager->GetLabelTranslation()) label = TranslateLabel(label);
    // A style's "flags" replaces "defflags" as a whole; the two are not combined.
    const int flags = style.GetInt("flags", style.GetInt("defflags", 0));
    const int padding = style.GetInt("padding", 0);
    const float rotation = static_cast<float>(style.GetNumber("rotation", 0.0));
    std::int32_t originX = style.GetInt("rotationOriginX", 0);
    std::int32_t originY = style.GetInt("rotationOriginY", 0);
    const int rotationAlign = style.GetInt("rotationAlign", 0);

    TWindow::Init(style);
    // The size is known only after the base Init has laid the window out. A window that still
    // lacks a width or height stays without a graphic.
    if (GetWidth() == 0 || GetHeight() == 0) {
        DebugOut(TString::Format("ERROR: Attempting to create text window of size(0,0): named '%s', label '%s'", name,
                                 label));
        return;
    }
    CreateGraphic(label, GetWidth(), GetHeight(), flags, face, size, colour);
    mGraphic->SetLineSpacing(padding);
    if (rotation != 0.0f) {
        // ResolveLayoutValue writes to both arguments, so it gets copies of the size. Bits 1 and 2
        // of rotationAlign centre or right-align the origin across, bits 4 and 8 do the same
        // downwards. With bit 1, an origin of 0 and a width of 100 the result is -50, and the
        // negation below passes 50, the middle of the window.
        std::int32_t w = GetWidth(), h = GetHeight();
        ResolveLayoutValue(originX, w, true, rotationAlign & 1, rotationAlign & 2);
        ResolveLayoutValue(originY, h, false, rotationAlign & 4, rotationAlign & 8);
        SetRotation(rotation, -originX, -originY);
    }
}

bool TText::CreateGraphic(const TString& text, int width, int height, int flags, const TString& face, int size,
                          const TColor& colour) {
    // An earlier graphic stays in place when the new size is refused.
    if (width == 0 || height == 0) return false;
    delete mGraphic;
    mGraphic = TTextGraphic::Create(TString(), width, height, flags, face, size, colour);
    SetSize(width, height);
    // The graphic starts empty and the text goes through the virtual SetText, so for a TTextEdit
    // it also becomes the edit's own string, with the caret at its end.
    SetText(text);
    return true;
}

void TText::SetOpacity(float opacity) {
    mDrawOpacity = std::clamp(opacity, 0.0f, 1.0f);
    InvalidateWindows();
}

void TText::Draw() {
    if (!mGraphic) return;
    TRenderer* renderer = TRenderer::Instance();
    TBegin2dGuard block(renderer->Begin2d());
    mGraphic->Draw(TVec2(0.0f, 0.0f), GetHeight(), mDrawScale, mDrawOpacity, nullptr);
}

void TText::SetText(const TString& text) {
    // Equal text costs no repaint. The edit's timer depends on this, since UpdateDisplay passes
    // the same markup again on ticks where the caret has not flipped.
    if (!mGraphic || mGraphic->GetText() == text) return;
    if (mGraphic->GetText().IsNotEmpty()) InvalidateWindows();
    mGraphic->SetText(text);
}

TString TText::GetText() const { return mGraphic ? mGraphic->GetText() : TString(); }

TRect TText::GetTextBounds() const { return mGraphic ? mGraphic->GetBounds(1.0f) : TRect(); }

void TText::SetRotation(float degrees, int originX, int originY) {
    if (mGraphic) mGraphic->SetRotation(degrees, originX, originY);
}

void TText::SetScrollFraction(float fraction, int) {
    if (!mGraphic) return;
    const int first = static_cast<int>((mScrollBias + mGraphic->GetLastPageFirstLine(mDrawScale)) * fraction);
    if (first == mGraphic->GetLineCount()) return;
    mGraphic->firstVisibleLine = static_cast<float>(first);
    InvalidateWindows();
}

bool TText::OnMouseDown(const TWindowPoint& point) {
    if (!mGraphic) return false;
    mPressedLink = mGraphic->GetLinkAt(ToTextPoint(point));
    // A press beside the links is not consumed, so DispatchEvent offers it to the windows behind
    // and then to the parent.
    return mPressedLink.IsNotEmpty();
}

bool TText::OnMouseUp(const TWindowPoint& point) {
    if (mPressedLink.IsEmpty()) return false;
    // The pending link is cleared before the release is judged. Letting go elsewhere therefore
    // cancels the press, yet the release still counts as handled.
    const TString link = mPressedLink;
    mPressedLink = TString();
    if (!mGraphic || mGraphic->GetLinkAt(ToTextPoint(point)) != link) return true;
    TModalWindow* dialog = GetModalParent();
    TWindow* window = dialog ? dialog->FindChild(link, -1) : nullptr;
    // A dialog's search also reaches the dialogs stacked on it: only a button of this dialog answers the link.
    if (window && window != dialog && window->GetModalParent() != dialog) window = nullptr;
    if (!window) {
        DebugOut(TString::Format("ERROR: Command window %s not found", link));
    } else if (auto* button = CheckedCast<TButtonBase>(window)) {
        button->DoAction();
    } else {
        DebugOut(TString::Format("ERROR: Command window %s not a derived class of TButton", link));
    }
    return true;
}

bool TText::OnMouseMove(const TWindowPoint& point) {
    if (!mGraphic) return false;
    const TTextPoint p = ToTextPoint(point);
    const bool changed = mGraphic->UpdateHoverLink(&p);
    InvalidateWindows();
    // Holding the capture lets TWindow::SetFlags send this window OnMouseLeave when it or a window
    // around it is hidden or disabled, which clears the hovered link.
    SetCapture(changed);
    return changed;
}

bool TText::OnMouseLeave() {
    if (mGraphic) {
        mGraphic->UpdateHoverLink(nullptr);
        InvalidateWindows();
    }
    SetCapture(false);
    return true;
}

// ---- TTextEdit ------------------------------------------------------------------------------------------------

TWindow* TTextEdit::Create() { return new TTextEdit(); }

// The blink clock runs on from here and neither focus nor typing restarts it, so a newly focused
// edit may show its caret only after a delay.
TTextEdit::TTextEdit() : mCaretClock(MakeClock()) {
    mCaretClock->Reset();
    mCaretClock->Start();
    // DispatchEvent looks for this flag when a click has to move the focus.
    SetFixedFlags(kWindowFocusable);
}

TTextEdit::~TTextEdit() {
    // The other edits hold the same vector, and MoveFocusInGroup would follow a dangling pointer
    // if this one stayed in it.
    if (mTabGroup) mTabGroup->erase(std::remove(mTabGroup->begin(), mTabGroup->end(), this), mTabGroup->end());
}

// AddChild calls this with the parent already set; a false result would make it destroy the edit.
bool TTextEdit::OnActivate() {
    JoinTabGroup();
    return true;
}

void TTextEdit::Init(TWindowStyle& style) {
    JoinTabGroup();
    const bool password = style.GetBool("password", false);
    const int length = style.GetInt("length", 10);
    const TString refused = style.GetString("ignore", "");
    mUtf8 = style.GetBool("utf8", true);
    mKeepsEnter = style.GetBool("keepenter", false);
    // Set before TText::Init, which already displays the label, so that a password never appears
    // in clear. The style can turn the mode on but not off.
    if (password) mPassword = true;
    // An edit's label is its initial text, never a string-table label.
    TWindowManager* manager = GetWindowManager();
    const bool translation = manager ? manager->SetLabelTranslation(false) : false;
    TText::Init(style);
    if (manager) manager->SetLabelTranslation(translation);
    // SetText does not look at the limit, so a label longer than "length" is kept whole and merely
    // blocks further inserts.
    mLengthLimit = length;
    mRefused = refused;
}

void TTextEdit::Draw() {
    JoinTabGroup();
    TText::Draw();
}

bool TTextEdit::OnTimer() {
    UpdateDisplay();
    return true;
}

void TTextEdit::OnGainFocus(TWindow*) {
    // This flag feeds HasFocus alone; UpdateDisplay asks the window manager who has the focus.
    mFocused = true;
    UpdateDisplay();
}

void TTextEdit::OnLoseFocus(int) {
    mFocused = false;
    UpdateDisplay();
}

// Text set from code skips the limit and the refused characters and posts no change message.
void TTextEdit::SetText(const TString& text) {
    mText = text;
    mCaret = mText.Length();
    UpdateDisplay();
}

void TTextEdit::SetPassword(bool password) {
    mPassword = password;
    UpdateDisplay();
}

bool TTextEdit::EditCommand(int kind, std::uint32_t codePoint) {
    switch (kind) {
        case kInsert:
            if (mText.Length() < mLengthLimit && GetGraphic() && GetGraphic()->CanDisplayChar(codePoint, true)) {
                return true;
            }
            // Asked through the virtual method so that a subclass learns of the refused character;
            // the answer does not matter.
            EditCommand(kRefused, codePoint);
            return false;
        case kMove:
        case kPaste:
            return true;
        case kEnter:
            return mKeepsEnter;
        // For kTab, false lets OnChar move the focus on. For kRefused, it leaves Backspace at the
        // start of the text unhandled.
        default:
            return false;
    }
}

void TTextEdit::UpdateDisplay() {
    TString display;
    if (mPassword) {
        // One asterisk for each character keeps mCaret valid as a position in the display.
        for (std::int32_t i = 0; i < mText.Length(); ++i) display.AppendChar('*');
    } else {
        display = mText;
    }
    TWindowManager* manager = GetWindowManager();
    if (manager && manager->GetFocus() == this) {
        const int phase = mCaretClock->GetTime() % kBlinkPeriodMs;
        // Phases 0 to 400 hide the caret and 401 to 799 show it: a clock at 1000 gives phase 200,
        // hidden, and one at 1300 gives 500, shown.
        const bool show = phase > kBlinkHiddenMs;
        if (show != mCaretShown) {
            mCaretShown = show;
            InvalidateWindows();
        }
        if (show && mCaretEnabled) {
            // The text is split before it is escaped because mCaret counts plain characters; the
            // added backslashes would shift the split.
            TText::SetText(EscapeMarkup(display.Substring(0, mCaret)) + "<cursor>" +
                           EscapeMarkup(display.Substring(mCaret)));
            return;
        }
    }
    TText::SetText(EscapeMarkup(display));
}

void TTextEdit::JoinTabGroup() {
    TModalWindow* dialog = GetModalParent();
    // An edit may be laid out before it stands in a dialog, so activation, Init, drawing and key
    // presses each try again until this succeeds once. The timer waits for the same moment, as
    // GetAnim needs a modal window.
    if (mTabGroup || !dialog) return;
    StartTimer(kCaretTickMs, TAnimTask::kFromNow);
    TextSpider spider(this);
    dialog->ForEachChild(spider);
    // The vector is shared, not copied, so later arrivals and departures are seen by the whole
    // group. Its order, and so the order of Tab, is the order of joining.
    mTabGroup = spider.found ? spider.found : std::make_shared<std::vector<TTextEdit*>>();
    mTabGroup->push_back(this);
}

void TTextEdit::PostChanged() {
    if (TWindowManager* manager = GetWindowManager()) {
        manager->PostMessage(new TMessage(TMessage::kTextEditChanged, GetName()));
    }
}

// Neither asks EditCommand nor posts a change; OnChar does both around the call.
void TTextEdit::DeleteBeforeCaret() {
    if (mCaret <= 0) return;
    mText.Erase(mCaret - 1, 1);
    --mCaret;
    UpdateDisplay();
}

void TTextEdit::MoveFocusInGroup() {
    TWindowManager* manager = GetWindowManager();
    if (!mTabGroup || !manager) return;
    const auto& group = *mTabGroup;
    const auto self = std::find(group.begin(), group.end(), this);
    if (self == group.end()) return;
    std::size_t index = static_cast<std::size_t>(self - group.begin());
    TTextEdit* next = nullptr;
    // The last step comes back to this edit, so with no other usable edit the focus stays here.
    // From index 2 of three the order tried is 0, 1, 2.
    for (std::size_t step = 0; step < group.size(); ++step) {
        index = (index + 1) % group.size();
        next = group[index];
        if (next->IsShownAndEnabled()) break;
    }
    if (next) manager->SetFocus(next);
}

bool TTextEdit::OnChar(const TString& text) {
    if (!mCaretEnabled) return false;
    const std::uint32_t c = text.GetChar(0);
    switch (c) {
        case kKeyEscape:
            return false;
        case kKeyEnter: {
            const bool done = EditCommand(kEnter, c);
            if (done) PostChanged();
            return done;
        }
        case kKeyTab:
            // A subclass that answers true keeps the Tab for itself.
            if (EditCommand(kTab, c)) {
                PostChanged();
                return true;
            }
            MoveFocusInGroup();
            return false;
        case kKeyBackspace: {
            bool allowed = false;
            if (mCaret == 0) {
                allowed = EditCommand(kRefused, c);
            } else if ((allowed = EditCommand(kMove, c))) {
                DeleteBeforeCaret();
            }
            if (allowed) PostChanged();
            return allowed;
        }
        default:
            break;
    }
    if (c < 32) {
        PostChanged();
        return true;
    }
    if (c > 127 && !mUtf8 && !mPassword) return false;
    if (mRefused.FindChar(c) != TString::kNotFound) {
        PostChanged();
        return true;
    }
    if (!EditCommand(kInsert, c)) return false;
    // The checks above saw the first character alone, so no more than that is inserted.
    mText.Insert(mCaret, text.Substring(0, 1));
    ++mCaret;
    UpdateDisplay();
    PostChanged();
    return true;
}

// Drops line breaks and tabs with the other characters below 32. The length limit is applied
// afterwards, by the kInsert check in Paste.
TString TTextEdit::CleanPaste(const TString& text) const {
    TString out;
    for (std::int32_t i = 0; i < text.Length(); ++i) {
        const std::uint32_t c = text.GetChar(i);
        if (c < 32 || mRefused.FindChar(c) != TString::kNotFound) continue;
        out.AppendChar(c);
    }
    return out;
}

TString TTextEdit::ReadClipboard() const {
    const TPlatform* platform = GetPlatform();
    return platform ? platform->GetClipboardText() : TString();
}

bool TTextEdit::Paste() {
    if (!EditCommand(kPaste, 0)) return false;
    const TString clip = ReadClipboard();
    // With UTF-8 off, a single non-ASCII character turns the whole paste down, in password mode
    // too. The old text is still untouched here.
    if (clip.IsEmpty() || (!mUtf8 && !clip.IsAscii())) return false;
    // Each pasted character passes the checks a typed one does, the length limit among them.
    const TString cleaned = CleanPaste(clip);
    // A paste replaces the whole text. It is emptied before the loop so that the length check
    // measures the pasted characters alone: with a limit of 10 and 12 displayable characters, the
    // first 10 stay and the other two are reported as refused.
    mText = TString();
    mCaret = 0;
    for (std::int32_t i = 0; i < cleaned.Length(); ++i) {
        const std::uint32_t c = cleaned.GetChar(i);
        if (!EditCommand(kInsert, c)) continue;
        mText.AppendChar(c);
        ++mCaret;
    }
    UpdateDisplay();
    PostChanged();
    return true;
}

bool TTextEdit::MoveCaret(int step, std::uint32_t key) {
    // At either end of the text the key still counts as handled, so it does not travel on to the
    // dialog.
    if (step < 0 ? mCaret == 0 : mCaret >= mText.Length()) {
        EditCommand(kRefused, key);
        return true;
    }
    if (!EditCommand(kMove, key)) return false;
    mCaret += step;
    UpdateDisplay();
    return true;
}

bool TTextEdit::OnKeyDown(std::int8_t key, int modifiers) {
    JoinTabGroup();
    switch (key) {
        case kKeyLeft:
        case kKeyRight:
            if (MoveCaret(key == kKeyLeft ? -1 : 1, static_cast<std::uint32_t>(key))) return true;
            break;
        case kKeyDelete:
            // Deleting is asked as kMove, as Backspace is; a subclass can tell it from a caret
            // step only by the key passed along.
            if (mCaret >= mText.Length()) {
                EditCommand(kRefused, static_cast<std::uint32_t>(key));
            } else if (EditCommand(kMove, static_cast<std::uint32_t>(key))) {
                // A deletion is a change, whichever key made it.
                mText.Erase(mCaret, 1);
                UpdateDisplay();
                PostChanged();
            }
            return true;
        default:
            if (key >= 0x5B) return false;
            if (((key == 'V' && (modifiers & kModControl)) || key == kKeyInsert) && Paste()) return true;
            break;
    }
    // Plain keys are claimed, and their characters arrive separately through OnChar. With one of
    // these modifiers the key goes on, so a Ctrl+V that pasted nothing is passed along while a
    // plain Insert is not.
    return (modifiers & (kModControl | kModAlt | kModExtended)) == 0;
}

}  // namespace TS50
