#pragma once

#include <memory>
#include <vector>

#include "core/base/color.h"
#include "core/window/modalwindow.h"

namespace TS50 {

class TLuaFunction;
class TSound;
class TTexture;

// The engine's push, toggle and radio button. Its looks are images in the layers of its TLayeredWindow, one
// layer per visual state; it may play a press and a rollover sound, use a mask picture whose dark pixels are not
// part of it, and run an action. A release inside presses it: a closing button posts the close message of its
// dialog and stores its name as the dialog's result, every button posts a kButtonPress named after itself from
// its parent, and a Lua command goes to the window script. A disabled button draws its pictures and label faded.
// Made by dialog scripts as Button{...}. Main thread only.
class TButton : public TButtonBase {
    TS_DECLARE_CLASS_FACTORY(TButton, TButtonBase, TButton::Create)

public:
    enum TType : int { kPush = 0, kToggle = 1, kRadio = 2 };
    enum TVisualState : int { kNormal = 0, kPressed = 1, kRollover = 2 };

    // What a pressed button runs.
    class Action {
    public:
        virtual ~Action() = default;
        virtual void Run(TButton* button) = 0;
    };
    // A Lua function, handed to the window script with a kCommandOnly message named "LuaAction:<button>".
    class LuaAction : public Action {
    public:
        explicit LuaAction(TLuaFunction* function) : mFunction(function) {}
        ~LuaAction() override;
        void Run(TButton* button) override;

    private:
        TLuaFunction* mFunction;
    };

    static TWindow* Create();

    TButton();
    // Leaves the capture first.
    ~TButton() override;

    bool OnActivate() override;
    void Init(TWindowStyle& style) override;
    void PostChildrenInit(TWindowStyle& style) override;
    bool OnMouseDown(const TWindowPoint& point) override;
    bool OnMouseUp(const TWindowPoint& point) override;
    bool OnMouseMove(const TWindowPoint& point) override;
    bool OnMouseLeave() override;
    // Fades the pictures and the label while the button is disabled, and restores them when it is enabled again.
    void OnFlagsChanged() override;
    // Plays the press sound, runs the action; false when the button's dialog is gone or no longer on top (the
    // button is then back to normal).
    bool PressButton();
    void Press() override { PressButton(); }
    bool DoAction() override;

    virtual void OnVisualStateChanged(int newState, int oldState);
    void SetVisualState(int state);
    int GetVisualState() const { return (mState >> 4) & 7; }
    void SetType(int type) { mState = (mState & ~0xF) | (type & 0xF); }
    int GetType() const { return mState & 0xF; }

    // A radio button switched on switches off the others of its group among its siblings.
    void SetToggleState(bool on);
    void ToggleState();
    bool GetToggleState() const { return mToggleState; }
    // Takes ownership; the previous action is deleted.
    void SetAction(Action* action);
    // Slot 1 the press sound, slot 2 the rollover sound; the sound is held in memory.
    void SetSound(int index, const TString& soundName);
    // Copies the texture's pixels; a texture that cannot be read leaves the previous mask.
    void SetMask(const std::shared_ptr<TTexture>& texture);
    // The text of the child "label" when it is a text window; "" otherwise.
    TString GetLabel();
    void SetLabel(const TString& text);
    // Outside the client rectangle, on a dark mask pixel or beyond the mask: true, and the button leaves.
    bool IsOutside(const TWindowPoint& point);

    // The layer shown for a type and visual state and toggle state; -1 when the table has none.
    static int LayerFor(int type, int visualState, bool toggleState);

private:
    void PlaySlot(int index);

    std::int32_t mState = 0;
    bool mToggleState = false;
    bool mLooksDisabled = false;
    Action* mAction = nullptr;
    std::shared_ptr<TSound> mSounds[3];
    std::vector<TColor32> mMask;
    std::int32_t mMaskWidth = 0, mMaskHeight = 0;
};

}  // namespace TS50
