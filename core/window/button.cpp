/*
 * Turns mouse events into the visual states, sounds and actions of a button. One integer packs the
 * type in its low four bits and the visual state in the three bits above; SetVisualState changes
 * the state and, through OnVisualStateChanged and LayerFor, picks the layer to show. The mouse
 * handlers move the button between normal, rollover and pressed, taking the capture when it leaves
 * normal and giving it back in OnMouseLeave. A release inside goes through PressButton to
 * DoAction, which posts the messages and runs the action; the toggle state changes after that.
 * Init sets the type early because the picture count depends on it.
 */
#include "core/window/button.h"

#include "core/render/texture.h"
#include "core/script/luahandle.h"
#include "core/sound/sound.h"
#include "core/window/image.h"
#include "core/window/message.h"
#include "core/window/text.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "core/window/windowstyle.h"

namespace TS50 {

namespace {

// A mask pixel at least this bright in some channel belongs to the button.
constexpr std::uint8_t kMaskThreshold = 20;
// The opacity of a disabled button's pictures and label: what lies beneath shows through, so it reads as out of use.
constexpr float kDisabledOpacity = 0.4f;

// Switches off the radio buttons of one group: pass 0 finds the group start among the siblings before the button,
// pass 1 walks from it to the next group start.
class TRadioButtonSpider : public TWindowSpider {
public:
    explicit TRadioButtonSpider(TButton* button) : mButton(button) {}
    // One object makes both walks, because the mGroupStart found in pass 0 steers pass 1. With
    // siblings A (group start), B, C (group start), D and the button D, pass 0 ends at D with C as
    // the start; pass 1 passes over A and B and switches off C. Without a group start up to the
    // button, nothing is switched off.
    bool Visit(TWindow* w) override {
        if (pass == 0) {
            if (w->HasFlag(kWindowBeginGroup)) mGroupStart = w;
            return w != mButton;
        }
        // Tested before mInGroup is set below, so that the group's own first window does not end
        // the walk.
        if (mInGroup && w->HasFlag(kWindowBeginGroup)) return false;
        if (!mInGroup && w == mGroupStart) mInGroup = true;
        if (mInGroup && w != mButton) {
            // Goes by class, not by button type, so a push or toggle button in the group is
            // switched off too. Passing false starts no further walk.
            if (auto* other = CheckedCast<TButton>(w)) other->SetToggleState(false);
        }
        return true;
    }
    int pass = 0;

private:
    TButton* mButton;
    bool mInGroup = false;
    TWindow* mGroupStart = nullptr;
};

// Answers the name of the button whose Lua command runs.
int ButtonName(lua_State* L) {
    // The name is the closure's single upvalue, set in LuaAction::Run.
    lua_pushvalue(L, lua_upvalueindex(1));
    return 1;
}

}  // namespace

TWindow* TButton::Create() { return new TButton(); }

TButton::TButton() : TButtonBase(4) {}

TButton::~TButton() {
    // During destruction virtual calls stop at TButton, so a subclass's OnVisualStateChanged does
    // not run from here.
    OnMouseLeave();
    delete mAction;
}

// A push button uses its visual state as the layer number. For the other two types, layers 0 and 1
// are off and on, and 2 and 3 are the same under the mouse. While pressed they show the opposite
// state: layer 1 when off, layer 0 when on.
int TButton::LayerFor(int type, int visualState, bool toggleState) {
    const int on = toggleState ? 1 : 0;
    if (type == kPush) return visualState <= kRollover ? visualState : -1;
    if (type != kToggle && type != kRadio) return -1;
    switch (visualState) {
        case kNormal:
            return on;
        case kPressed:
            return 1 - on;
        case kRollover:
            return 2 + on;
        default:
            return -1;
    }
}

bool TButton::OnActivate() {
    SetVisualState(kNormal);
    return true;
}

void TButton::Init(TWindowStyle& style) {
    TWindow::Init(style);
    const TString sound = style.GetString("sound", "");
    const TString rollover = style.GetString("rolloversound", "");
    const TString mask = style.GetString("mask", "");
    SetType(style.GetInt("type", kPush));
    const float scale = static_cast<float>(style.GetNumber("scale", 1.0));

    std::uint32_t flags = 0;
    if (style.GetBool("sendToParent", false)) flags |= kWindowSendToParent;
    if (style.GetBool("beginGroup", false)) flags |= kWindowBeginGroup;
    if (style.GetBool("close", false)) flags |= kWindowCloses;
    if (style.GetBool("default", false)) flags |= kWindowDefault;
    if (style.GetBool("cancel", false)) flags |= kWindowCancel;
    if (style.GetBool("on", false)) SetToggleState(true);
    SetFlags(GetFlags() | flags);

    if (sound.IsNotEmpty()) SetSound(1, sound);
    if (rollover.IsNotEmpty()) SetSound(2, rollover);
    if (mask.IsNotEmpty()) SetMask(TTexture::Get(mask, TAssetNameSource::kData));

    if (TLuaTable* graphics = style.GetTable("graphics")) {
        const int count = GetType() == kPush ? 3 : 4;
        std::int32_t imageFlags = 0;
        if (style.GetBool("hflip", false)) imageFlags |= TImage::kHFlip;
        if (style.GetBool("vflip", false)) imageFlags |= TImage::kVFlip;
        const bool rotate = style.GetBool("rotate", false);
        for (int i = 0; i < count; ++i) {
            // Lua lists start at 1 and layers at 0, so entry 1 is the picture of layer 0. An empty
            // entry leaves its layer without a picture and does not shift the later ones.
            const TString name = graphics->GetStringAt(i + 1);
            TImage* image = nullptr;
            if (name.IsNotEmpty()) {
                image = new TImage(true);
                image->SetImage(TTexture::Get(name, TAssetNameSource::kData), scale);
                image->SetName(TString::Format("image%d", i));
                image->SetDrawFlags(imageFlags);
                image->SetRotate(rotate);
            }
            SelectLayer(i);
            if (image) AddChild(image, true);
        }
        FitToChildren();
        delete graphics;
    }
    // The LuaAction owns the function and deletes it; the button in turn owns the action.
    if (TLuaFunction* command = style.GetFunction("command")) SetAction(new LuaAction(command));
    SelectLayer(kAllLayers);
}

void TButton::PostChildrenInit(TWindowStyle& style) {
    TWindow::PostChildrenInit(style);
    SetVisualState(kNormal);
}

// More than a test: for a point outside it also calls OnMouseLeave, which resets the state and
// drops the capture. The bounds check also guarantees a width and height above zero for the
// scaling below.
bool TButton::IsOutside(const TWindowPoint& point) {
    if (point.x >= 0 && point.y >= 0 && point.x < GetWidth() && point.y < GetHeight()) {
        if (mMask.empty() || mMaskWidth <= 0 || mMaskHeight <= 0) return false;
        const float sx = static_cast<float>(GetWidth()) / static_cast<float>(mMaskWidth);
        const float sy = static_cast<float>(GetHeight()) / static_cast<float>(mMaskHeight);
        // Maps the point from button size to mask size: with a button 200 wide and a mask 100
        // wide, sx is 2 and x = 50 reads mask column 25.
        const auto mx = static_cast<std::int32_t>(static_cast<float>(point.x) / sx);
        const auto my = static_cast<std::int32_t>(static_cast<float>(point.y) / sy);
        if (mx < mMaskWidth && my < mMaskHeight) {
            const TColor32 pixel = mMask[static_cast<std::size_t>(mx) + static_cast<std::size_t>(mMaskWidth) * my];
            if (pixel.GetR() >= kMaskThreshold || pixel.GetG() >= kMaskThreshold || pixel.GetB() >= kMaskThreshold) {
                return false;
            }
        }
    }
    OnMouseLeave();
    return true;
}

bool TButton::OnMouseMove(const TWindowPoint& point) {
    if (IsOutside(point)) return false;
    // A pressed button stays pressed while the mouse moves inside it.
    if (GetVisualState() != kNormal) return true;
    SetVisualState(kRollover);
    SetCapture(true);
    return true;
}

bool TButton::OnMouseDown(const TWindowPoint& point) {
    if (GetVisualState() == kNormal) SetCapture(true);
    SetVisualState(kPressed);
    // Comes last because OnMouseLeave releases the capture only when the state is not normal. A
    // press on a dark mask pixel is undone this way.
    IsOutside(point);
    return true;
}

bool TButton::OnMouseUp(const TWindowPoint& point) {
    // Dragging off the button has already put it back to normal, so a release after that presses
    // nothing.
    if (GetVisualState() == kNormal) return true;
    if (IsOutside(point)) return true;
    if (GetVisualState() == kPressed && !PressButton()) return true;
    // The action may have hidden or disabled the button; it then gives up the capture instead of
    // showing rollover.
    if (IsShownAndEnabled()) {
        SetVisualState(kRollover);
    } else {
        OnMouseLeave();
    }
    return true;
}

bool TButton::OnMouseLeave() {
    if (GetVisualState() != kNormal) SetCapture(false);
    SetVisualState(kNormal);
    return true;
}

void TButton::OnFlagsChanged() {
    TButtonBase::OnFlagsChanged();
    const bool disabled = !HasFlag(kWindowEnabled);
    // mLooksDisabled remembers the last look, so a change of some other flag costs no walk over
    // the children.
    if (disabled == mLooksDisabled) return;
    mLooksDisabled = disabled;
    const float opacity = disabled ? kDisabledOpacity : 1.0f;
    // The pictures of every layer, hidden ones too, and the label: a layer shown later looks the same.
    for (auto it = GetChildren().Begin(); it != GetChildren().End(); ++it) {
        if (auto* image = CheckedCast<TImage>(*it)) {
            image->SetOpacity(opacity);
        } else if (auto* text = CheckedCast<TText>(*it)) {
            text->SetOpacity(opacity);
        }
    }
}

bool TButton::PressButton() {
    if (mSounds[kPressed] && IsShownAndEnabled()) mSounds[kPressed]->Play(false, 0.0f);
    if (!DoAction()) {
        if (GetType() == kRadio) {
            SetToggleState(true);
        } else if (GetType() == kToggle) {
            ToggleState();
        }
        TWindowManager* manager = GetWindowManager();
        // The button stays under the mouse only while its own dialog is still the top one. If the
        // action opened another dialog above it, the capture is released below.
        if (manager && manager->GetTopModal() && manager->GetTopModal() == GetModalParent()) return true;
    }
    OnMouseLeave();
    return false;
}

bool TButton::DoAction() {
    TWindowManager* manager = GetWindowManager();
    if (!manager) return false;
    TModalWindow* modal = GetModalParent();
    // The close is only posted, while gReturnValue is set at once, before the action runs. Without
    // a dialog around the button the flag has no effect here.
    if (HasFlag(kWindowCloses) && modal) {
        manager->PostMessage(new TMessage(TMessage::kCloseWindow, modal->GetIdString()));
        if (TWindowScript* script = manager->GetScript()) script->SetGlobalString("gReturnValue", GetName());
    }
    TWindow* from = GetParent();
    if (HasFlag(kWindowSendToParent)) {
        TModalWindow* top = manager->GetTopModal();
        from = top ? top->GetParent() : nullptr;
    }
    // Built before the action runs, because the name and parent cannot be read from a button that
    // is gone. Each path below either posts the message or deletes it.
    auto* message = new TMessage(TMessage::kButtonPress, GetName(), from);
    if (!mAction) {
        manager->PostMessage(message);
        return false;
    }
    const bool sendToParent = HasFlag(kWindowSendToParent);
    // The action may close this button's dialog: nothing of the button is touched after it unless it is still in
    // the tree.
    const TWindowId self = GetMessageWindowId(this);
    mAction->Run(this);
    // Being found by its id is not enough: the button counts as in the tree only if its chain of
    // parents reaches the screen.
    TWindow* screen = manager->GetScreen();
    bool inTree = false;
    if (TWindow* me = FindMessageWindow(self)) {
        for (TWindow* w = me; w; w = w->GetParent()) {
            if (w == screen) inTree = true;
        }
    }
    if (inTree) {
        manager->PostMessage(message);
        return false;
    }
    if (sendToParent) {
        manager->PostMessage(message);
    } else {
        delete message;
    }
    return true;
}

void TButton::LuaAction::Run(TButton* button) {
    TWindowManager* manager = GetWindowManager();
    if (!manager || !mFunction) return;
    auto* message = new TMessage(TMessage::kCommandOnly, TString("LuaAction:") + button->GetName());
    if (TWindowScript* script = manager->GetScript()) {
        // The name reaches Lua as a value, never as code.
        lua_State* L = script->GetOwnLuaState();
        // lua_pushcclosure pops this string and keeps it in the closure, so GetButtonName answers
        // for the button run last.
        LuaPushString(L, button->GetName());
        lua_pushcclosure(L, &ButtonName, 1);
        LuaRawSetGlobal(L, "GetButtonName");
    }
    mFunction->Push();
    // A new TLuaFunction is made right after the push; mFunction stays with the action, which
    // needs it for the next press.
    manager->OnScriptMessage(message, new TLuaFunction(mFunction->GetLuaState()));
}

TButton::LuaAction::~LuaAction() { delete mFunction; }

void TButton::SetToggleState(bool on) {
    if (GetType() == kRadio && on && GetParent()) {
        TRadioButtonSpider spider(this);
        GetParent()->ForEachChild(spider, true);
        spider.pass = 1;
        GetParent()->ForEachChild(spider, true);
    }
    mToggleState = on;
    // Sets the same state again to pick the layer for the new toggle state. Old and new state are
    // equal, so no sound plays.
    SetVisualState(GetVisualState());
    InvalidateWindows();
}

void TButton::ToggleState() {
    mToggleState = !mToggleState;
    SetVisualState(GetVisualState());
}

void TButton::SetVisualState(int state) {
    const int old = GetVisualState();
    // Replaces bits 4 to 6 and keeps the type: a toggle button (1) going to rollover (2) ends with
    // mState 0x21.
    mState = (mState & ~0x70) | ((state & 7) << 4);
    OnVisualStateChanged(state, old);
}

void TButton::OnVisualStateChanged(int newState, int oldState) {
    // Sound slots are numbered like the visual states. The pressed slot is left out because
    // PressButton plays it on release.
    if (newState != oldState && newState != kPressed) PlaySlot(newState);
    const int layer = LayerFor(GetType(), newState, mToggleState);
    if (layer >= 0) SelectLayer(layer);
}

void TButton::PlaySlot(int index) {
    if (index < 0 || index > 2 || !mSounds[index] || !IsShownAndEnabled()) return;
    mSounds[index]->Play(false, 0.0f);
}

void TButton::SetAction(Action* action) {
    // Setting the current action again must not delete it and then keep the dangling pointer.
    if (action == mAction) return;
    delete mAction;
    mAction = action;
}

void TButton::SetSound(int index, const TString& soundName) {
    if (index < 0 || index > 2) return;
    mSounds[index] = TSound::Get(soundName + "?inmemory", false, TAssetNameSource::kData);
}

void TButton::SetMask(const std::shared_ptr<TTexture>& texture) {
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!texture || !texture->Lock(&pixels, &pitch, 1)) return;
    const auto width = static_cast<std::int32_t>(texture->GetWidth());
    const auto height = static_cast<std::int32_t>(texture->GetHeight());
    mMask.assign(static_cast<std::size_t>(width) * height, TColor32());
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < width; ++x) {
            // The pitch counts pixels, not bytes, and may exceed the width, while mMask has no
            // gaps. With width 100 and pitch 128, row 2 starts at 256 in the texture and at 200 in
            // mMask.
            mMask[static_cast<std::size_t>(y) * width + x].SetValue(pixels[static_cast<std::size_t>(y) * pitch + x]);
        }
    }
    texture->Unlock();
    mMaskWidth = width;
    mMaskHeight = height;
}

TString TButton::GetLabel() {
    auto* label = CheckedCast<TText>(FindChild("label", -1));
    return label ? label->GetText() : TString();
}

void TButton::SetLabel(const TString& text) {
    if (auto* label = CheckedCast<TText>(FindChild("label", -1))) label->SetText(text);
}

}  // namespace TS50
