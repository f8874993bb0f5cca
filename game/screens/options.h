#pragma once

#include "core/script/luabind.h"
#include "core/window/window.h"

namespace TS50 {
class TSlider;
}  // namespace TS50

namespace Brassmoor {

// The native part of the options dialog (window type "OptionsWindow"). The dialog script builds the controls; this
// window sets them to the current choices once they exist, plays slider movements through sound groups 0 (effects,
// "sfxlevelslider") and 1 (music, "musiclevelslider") at once, and stores both volumes when the script calls
// SaveVolumes. The full-screen, letterbox and mute toggles ("fullscreen", "letterbox", "mutebox") act through the
// player manager's Lua functions. A dialog closed without SaveVolumes leaves the volumes as they were stored, in
// the file and in the sound groups. SaveVolumes lives as long as the window.
class TOptions : public TS50::TWindow {
    TS_DECLARE_CLASS_FACTORY(TOptions, TS50::TWindow, TOptions::Create)

public:
    static constexpr int kEffectsGroup = 0;
    static constexpr int kMusicGroup = 1;

    static TS50::TWindow* Create();

    TOptions();
    ~TOptions() override;

    void PostChildrenInit(TS50::TWindowStyle& style) override;
    // The full-screen toggle shows the mode the window has, whoever switched it (Alt+Enter too) or refused it.
    void Draw() override;
    bool OnMessage(TS50::TMessage* message) override;

    // The Lua function of the same name: both sliders' values, in thousandths truncated, as the current player's
    // "soundlevel" and "musiclevel", committed together.
    void SaveVolumes();

private:
    // The slider child called name, or null when there is none of that kind.
    TS50::TSlider* FindSlider(const char* name);

    TS50::TLuaBindings mBindings;
    // A slider moved since the volumes were last stored.
    bool mUnsaved = false;
};

}  // namespace Brassmoor
