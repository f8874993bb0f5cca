#pragma once

#include <memory>

#include "core/base/clock.h"
#include "core/script/luabind.h"
#include "core/window/window.h"

namespace Brassmoor {

class LevelImages;

// The fades of a screen change (window type "Transition"): the picture set "levels/addimages" with its animations
// "fadeout" (darkens) and "fadein" (brightens). "fadeout" plays from the start; Lua's StartFadeIn switches to
// "fadein". With the style flag "fade" the window fades in at once and, one second later, sends the close-window
// message "transition" up its parents once, which closes the enclosing dialog of that name.
//
// StartFadeIn is bound while the window lives (a later transition takes it over); a missing animation is logged
// and its steps skipped. Main thread only.
class TTransition : public TS50::TWindow {
    TS_DECLARE_CLASS_FACTORY(TTransition, TS50::TWindow, TTransition::Create)

public:
    static constexpr int kTickMs = 20;
    static constexpr int kCloseAfterMs = 1000;
    static constexpr const char* kCloseMessage = "transition";

    static TS50::TWindow* Create();

    TTransition();
    ~TTransition() override;

    void Init(TS50::TWindowStyle& style) override;
    void PostChildrenInit(TS50::TWindowStyle& style) override;
    void Draw() override;
    bool OnTimer() override;

    // Answers false, as Lua expects of it.
    bool StartFadeIn();

    bool IsFadingIn() const { return mFadingIn; }
    LevelImages* GetImages() { return mImages.get(); }

private:
    TS50::TClockPtr mClock;
    bool mFadingIn = false;
    std::unique_ptr<LevelImages> mImages;
    TS50::TLuaBindings mBindings;
};

}  // namespace Brassmoor
