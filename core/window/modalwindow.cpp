/*
 * Turns closing, links, Enter and Escape, hot keys, mouse capture and focus into the shared
 * behaviour of a dialog, and keeps the layers that buttons are built on. Keys arrive in two ways:
 * OnKeyDown looks a combination up in the hot-key map, while OnChar searches the subtree for a
 * default or cancel button. Both the map's writer and its reader pass through ParseHotKey, so
 * spellings of one combination meet in one entry. The capture list, cover set and layers hold
 * plain window pointers, so a window must be taken out of them before it goes away.
 */
#include "core/window/modalwindow.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/base/debuglog.h"
#include "core/render/renderer.h"
#include "core/system/platform.h"
#include "core/window/message.h"
#include "core/window/windowmanager.h"

namespace TS50 {

namespace {

// The last shown and enabled default and cancel buttons of a subtree, depth first, front to back.
class FindDefault : public TWindowSpider {
public:
    // A later match overwrites an earlier one. A hidden or disabled button is passed over, though
    // its children are still searched.
    bool Visit(TWindow* w) override {
        if (w->IsKindOf(TButtonBase::ClassId())) {
            if (w->HasFlag(kWindowDefault) && w->IsShownAndEnabled()) defaultButton = w;
            if (w->HasFlag(kWindowCancel) && w->IsShownAndEnabled()) cancelButton = w;
            if (defaultButton && cancelButton) return false;
        }
        w->ForEachChild(*this);
        return true;
    }
    TWindow* defaultButton = nullptr;
    TWindow* cancelButton = nullptr;
};

bool IsWebAddress(const TString& url) {
    for (const char* scheme : {"http://", "https://"}) {
        const TString prefix(scheme);
        if (url.Length() > prefix.Length() && url.Substring(0, prefix.Length()).Lowered() == prefix) return true;
    }
    return false;
}

}  // namespace

// ---- TModalWindow ---------------------------------------------------------------------------------------------

TModalWindow::TModalWindow() : mClock(MakeClock()) { SetFixedFlags(kWindowModal); }

// The message carries the id text rather than a pointer, so it can be read after this window is
// gone. Without a manager nothing is posted, but the tasks are still deleted.
TModalWindow::~TModalWindow() {
    if (TWindowManager* manager = GetWindowManager()) {
        manager->PostMessage(new TMessage(TMessage::kModalClosed, GetIdString()));
    }
    mTasks.DeleteAll();
}

bool TModalWindow::OnActivate() {
    mClock->Start();
    return true;
}

void TModalWindow::PostChildrenInit(TWindowStyle& style) {
    FitToChildren();
    TWindow::PostChildrenInit(style);
}

// Handles two messages: a close request naming a window, and a name that starts with "http=".
// False means the message was not for this method, as with a close request without a name.
bool TModalWindow::OnMessage(TMessage* message) {
    const TString name = message->GetName();
    if (message->GetKind() == TMessage::kCloseWindow) {
        if (name.IsEmpty()) return false;
        if (TWindowManager* manager = GetWindowManager()) manager->CloseWindow(name);
        return true;
    }
    if (name.Find("http=") != 0) return false;
    // 5 is the length of "http=", which the test above has found at position 0.
    const TString url = name.Substring(5);
    // A dialog's link opens web pages only, whatever else the platform's opener would take.
    if (!IsWebAddress(url)) {
        // A refused link still counts as handled, so true is returned.
        DebugOut(TString::Format("Link refused '%s': only http and https addresses open.", url));
        return true;
    }
    if (TPlatform* platform = GetPlatform()) platform->OpenURL(url);
    return true;
}

// True only when the click moved the focus. If the focus window already has it, or there is none,
// the click is left unhandled.
bool TModalWindow::OnMouseDown(const TWindowPoint&) {
    TWindowManager* manager = GetWindowManager();
    if (!mFocusWindow || !manager || manager->GetFocus() == mFocusWindow) return false;
    manager->SetFocus(mFocusWindow);
    return true;
}

// Looks at the first character only and ignores all but Enter and Escape. The button gets the
// first chance; if there is none, or its action leaves the tree on screen, a kDefaultAction
// message goes up from the focused window, or from this dialog when nothing has the focus. Escape
// sends that same kind.
bool TModalWindow::OnChar(const TString& text) {
    TWindowManager* manager = GetWindowManager();
    TWindow* focus = manager ? manager->GetFocus() : nullptr;
    const std::uint32_t c = text.GetChar(0);
    if (c != kKeyEnter && c != kKeyEscape) return false;
    auto* message = new TMessage(TMessage::kDefaultAction, TString());
    FindDefault finder;
    ForEachChild(finder);
    TWindow* button = c == kKeyEnter ? finder.defaultButton : finder.cancelButton;
    // A true result means the button's tree has left the screen, perhaps with this dialog, so no
    // member may be touched from here on. The message was never sent and is still ours to delete.
    if (button && static_cast<TButtonBase*>(button)->DoAction()) {
        delete message;
        return true;
    }
    (focus ? focus : this)->SendMessageUp(message);
    return true;
}

// Tries the exact combination first, then the "@" entry that accepts any modifiers. With control
// held and a key named "s", the lookups are "ctrl-S" and then "@S". A bound key counts as handled
// even if its button turns out to be missing.
bool TModalWindow::OnKeyDown(std::int8_t key, int modifiers) {
    TString text;
    if (modifiers & kModShift) text += "shift-";
    if (modifiers & kModControl) text += "ctrl-";
    if (modifiers & kModAlt) text += "alt-";
    const TString keyName = GetKeyName(key);
    text += keyName;
    auto found = mHotKeys.find(ParseHotKey(text));
    if (found == mHotKeys.end()) found = mHotKeys.find(ParseHotKey(TString("@") + keyName));
    if (found == mHotKeys.end()) return false;
    // Copied out of the map, because the press may lead to SetHotKey, which can erase the entry
    // that found points to.
    const TString button = found->second.button;
    PressHotKeyButton(button);
    SetSwallowNextCharacter(true);
    return true;
}

void TModalWindow::OnGainFocus(TWindow*) {
    if (!mFocusWindow) return;
    if (TWindowManager* manager = GetWindowManager()) manager->SetFocus(mFocusWindow);
}

// The new entry is charged before the old one is released, so a refusal leaves the old binding and
// its charge intact. While a key is being rebound, both count against the budget for a moment.
bool TModalWindow::SetHotKey(const TString& hotKey, const TString& buttonName, lua_State* heldFor) {
    // An entry's map node (its links and colour beside the pair) and the bodies of its two strings.
    const auto entryBytes = [](const TString& key, const TString& button) {
        constexpr std::int64_t kNode = sizeof(std::pair<const TString, TString>) + 4 * sizeof(void*);
        constexpr std::int64_t kBody = sizeof(TStringBuffer) + 1;
        return kNode + 2 * kBody + key.ByteLength() + button.ByteLength();
    };
    const TString key = ParseHotKey(hotKey);
    const std::int64_t before = GetHeld().GetBytes();
    if (buttonName.IsNotEmpty() && !GetHeld().Hold(heldFor, entryBytes(key, buttonName))) return false;
    // Records what Hold really added: 100 bytes before and 260 after give 160. That exact amount
    // is released when the entry is replaced or removed.
    const std::int64_t held = std::max<std::int64_t>(GetHeld().GetBytes() - before, 0);
    const auto found = mHotKeys.find(key);
    if (found != mHotKeys.end()) {
        GetHeld().Release(found->second.held);
        mHotKeys.erase(found);
    }
    if (buttonName.IsNotEmpty()) mHotKeys.emplace(key, THotKey{buttonName, held});
    return true;
}

void TModalWindow::AddCapture(TWindow* window) {
    if (!IsCaptured(window)) mCapture.push_back(window);
}

// Only a real removal raises mCaptureChanged, and it stays up until ClearCaptureChanged.
// AddCapture does not raise it.
void TModalWindow::RemoveCapture(TWindow* window) {
    const auto found = std::find(mCapture.begin(), mCapture.end(), window);
    if (found == mCapture.end()) return;
    mCaptureChanged = true;
    mCapture.erase(found);
}

bool TModalWindow::IsCaptured(const TWindow* window) const {
    return std::find(mCapture.begin(), mCapture.end(), window) != mCapture.end();
}

void TModalWindow::ReportCover(TWindow* window, bool covers) {
    if (covers) {
        mCover.insert(window);
    } else {
        mCover.erase(window);
    }
    // Recomputed from the whole set, so with two covering windows the flag stays until both have
    // withdrawn. Repeated reports from one window change nothing.
    SetFlags(mCover.empty() ? (GetFlags() & ~kWindowOpaque) : (GetFlags() | kWindowOpaque));
}

// Membership is found by climbing parent links, so call this while the subtree is still linked and
// its windows are alive. The root counts as inside. The order of the remaining captures is kept.
void TModalWindow::ForgetSubtree(const TWindow* root) {
    const auto inside = [root](const TWindow* w) {
        for (; w; w = w->GetParent()) {
            if (w == root) return true;
        }
        return false;
    };
    const std::size_t captured = mCapture.size();
    mCapture.erase(std::remove_if(mCapture.begin(), mCapture.end(), inside), mCapture.end());
    if (mCapture.size() != captured) mCaptureChanged = true;
    for (auto it = mCover.begin(); it != mCover.end();) {
        it = inside(*it) ? mCover.erase(it) : std::next(it);
    }
    SetFlags(mCover.empty() ? (GetFlags() & ~kWindowOpaque) : (GetFlags() | kWindowOpaque));
}

// Moves the real focus only if the dialog itself holds it. Otherwise the choice waits for the next
// OnGainFocus or mouse press.
void TModalWindow::SetFocusWindow(TWindow* window) {
    mFocusWindow = window;
    TWindowManager* manager = GetWindowManager();
    if (manager && manager->GetFocus() == this) manager->SetFocus(window);
}

// A child of that name that is not a button ends in the same log line as a missing one.
void TModalWindow::PressHotKeyButton(const TString& buttonName) {
    if (auto* button = CheckedCast<TButtonBase>(FindChild(buttonName, -1))) {
        button->Press();
        return;
    }
    DebugOut(TString::Format("ERROR: Hot key button not found. Button:'%s'", buttonName));
}

TString ParseHotKey(const TString& text) {
    TString t = text.Lowered();
    t.Replace("control-", "ctrl-");
    TString r;
    // A lone "@" is the key itself, not the any-modifier mark, hence the length test.
    if (t.Length() > 1 && t.GetChar(0) == '@') {
        r = "@";
    } else {
        for (const char* modifier : {"shift-", "ctrl-", "alt-"}) {
            if (t.Find(modifier) != TString::kNotFound) r += modifier;
        }
    }
    // r is as long as the modifier prefix of t, whatever order the modifiers were typed in, so its
    // length marks where the key begins. "Control-Shift-F1" becomes "ctrl-shift-f1", r is
    // "shift-ctrl-" with 11 characters, and the rest, "f1", is appended.
    if (t.Length() == r.Length() + 1) {
        std::uint32_t last = t.GetChar(-1);
        if (last >= 'a' && last <= 'z') last -= 'a' - 'A';
        r.AppendChar(last);
    } else {
        r += t.Substring(r.Length());
    }
    return r;
}

// ---- TScreen --------------------------------------------------------------------------------------------------

TScreen::TScreen() {
    SetName("_screen_");
    SetFixedFlags(kWindowTextLike);
    SetFlags(GetFlags() | kWindowOpaque);
}

void TScreen::Draw() {
    TRenderer* renderer = TRenderer::Instance();
    renderer->FillRect(renderer->GetViewport(), TColor(0, 0, 0, 0), nullptr);
}

// ---- TLayeredWindow -------------------------------------------------------------------------------------------

TLayeredWindow::TLayeredWindow(unsigned layerCount) : mLayers(layerCount) {}

// The child joins the layer selected at this moment, so select a layer before filling it. Each
// layer lists its newest child first. With a layer number out of range the child is added to the
// window but belongs to no layer, and the next change of layer hides it.
bool TLayeredWindow::AddChild(TWindow* child, bool activate) {
    if (!TWindow::AddChild(child, activate)) return false;
    if (mCurrentLayer == kAllLayers) {
        for (auto& layer : mLayers) layer.insert(layer.begin(), child);
    } else if (mCurrentLayer >= 0 && static_cast<std::size_t>(mCurrentLayer) < mLayers.size()) {
        auto& layer = mLayers[static_cast<std::size_t>(mCurrentLayer)];
        layer.insert(layer.begin(), child);
    }
    return true;
}

// The result tells whether a layer held the child. All layers are searched, since a child added
// under kAllLayers sits in each.
bool TLayeredWindow::RemoveChild(TWindow* child) {
    TWindow::RemoveChild(child);
    bool erased = false;
    for (auto& layer : mLayers) {
        const auto found = std::find(layer.begin(), layer.end(), child);
        if (found == layer.end()) continue;
        layer.erase(found);
        erased = true;
    }
    return erased;
}

void TLayeredWindow::SelectLayer(int layer) {
    if (layer == mCurrentLayer) return;
    mCurrentLayer = layer;
    // Not recursive: only direct children are hidden, and deeper windows keep their own flags.
    TWindowClearFlags hide(~static_cast<std::uint32_t>(kWindowVisible), false);
    ForEachChild(hide);
    // A negative number other than kAllLayers turns into a huge index and fails the bound below,
    // which leaves every child hidden.
    const std::size_t index = layer == kAllLayers ? 0 : static_cast<std::size_t>(layer);
    if (index < mLayers.size()) {
        for (TWindow* w : mLayers[index]) w->SetFlags(w->GetFlags() | kWindowVisible);
    }
    InvalidateWindows();
}

// The AND can clear bits but never set one, so a mask of all bits but one removes just that flag.
bool TWindowClearFlags::Visit(TWindow* window) {
    window->SetFlags(window->GetFlags() & mMask);
    if (mRecursive) window->ForEachChild(*this);
    return true;
}

}  // namespace TS50
