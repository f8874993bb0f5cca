/*
 * Connects the controls of the options dialog with the platform, the sound groups and the current
 * player's preferences. Opening the dialog loads the stored values into the controls. Each slider
 * change then comes back as a message that sets the group volume and marks the choice as unsaved.
 * SaveVolumes stores both levels and clears the mark; if the mark is still set at destruction, the
 * stored volumes are applied again. Volumes are 0.001 steps in the preferences and fractions in
 * the sliders.
 */
#include "game/screens/options.h"

#include "core/prefs/prefsdb.h"
#include "core/sound/soundmanager.h"
#include "core/system/platform.h"
#include "core/window/button.h"
#include "core/window/message.h"
#include "core/window/slider.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "game/player/playermanager.h"

namespace Brassmoor {

using TS50::CheckedCast;
using TS50::GetPlatform;
using TS50::GetWindowManager;
using TS50::TButton;
using TS50::TMessage;
using TS50::TPlatform;
using TS50::TPrefsDB;
using TS50::TSlider;
using TS50::TSoundManager;
using TS50::TWindow;
using TS50::TWindowManager;
using TS50::TWindowScript;
using TS50::TWindowStyle;

namespace {

constexpr char kEffectsSlider[] = "sfxlevelslider";
constexpr char kMusicSlider[] = "musiclevelslider";
constexpr int kDefaultLevel = 750;

// Does nothing when the child is absent or is not a button, so a dialog script may leave a toggle
// out.
void SetToggle(TWindow& window, const char* name, bool on) {
    if (TButton* button = CheckedCast<TButton>(window.FindChild(name, -1))) button->SetToggleState(on);
}

}  // namespace

TWindow* TOptions::Create() { return new TOptions(); }

TOptions::TOptions() {
    TWindowManager* manager = GetWindowManager();
    // Without a window manager or script the function is not bound, and the window still works.
    if (TWindowScript* script = manager ? manager->GetScript() : nullptr)
        mBindings.Bind(*script, "SaveVolumes", this, &TOptions::SaveVolumes);
}

TOptions::~TOptions() {
    // Closing without saving is a cancel: the groups go back to what is stored.
    if (mUnsaved && gPlayerManager) gPlayerManager->ApplyVolumes();
}

void TOptions::PostChildrenInit(TWindowStyle& style) {
    if (const TPlatform* platform = GetPlatform()) {
        SetToggle(*this, "fullscreen", platform->IsFullscreen());
        SetToggle(*this, "letterbox", platform->GetLetterbox());
    }
    if (gPlayerManager) {
        // The toggles and sliders are set through FindChild, which works here because the children
        // already exist.
        TPrefsDB& prefs = *gPlayerManager->prefs;
        SetToggle(*this, "mutebox", prefs.GetInt("soundoff", 0, TPrefsDB::kCurrentUser) == 1);
        // Not quiet: each slider reports its value, which plays it through its sound group at once.
        const struct {
            const char* slider;
            const char* key;
        } levels[] = {{kEffectsSlider, "soundlevel"}, {kMusicSlider, "musiclevel"}};
        // A level never stored reads as 750, which puts the slider at 0.75. The report comes in
        // through OnMessage and so sets mUnsaved too; closing at that point just applies the
        // stored levels again.
        for (const auto& level : levels) {
            if (TSlider* slider = FindSlider(level.slider))
                slider->SetValue(
                    static_cast<float>(prefs.GetInt(level.key, kDefaultLevel, TPrefsDB::kCurrentUser)) / 1000.0f,
                    false);
        }
    }
    TWindow::PostChildrenInit(style);
}

void TOptions::Draw() {
    const TPlatform* platform = GetPlatform();
    TButton* full = CheckedCast<TButton>(FindChild("fullscreen", -1));
    // The toggle is written only when it differs from the real mode, so a frame without a change
    // leaves the button alone.
    if (platform && full && full->GetToggleState() != platform->IsFullscreen())
        full->SetToggleState(platform->IsFullscreen());
    TWindow::Draw();
}

bool TOptions::OnMessage(TMessage* message) {
    if (!message || message->GetKind() != TMessage::kSliderValChanged) return false;
    // Group -1 stands for a slider that is not one of the two volumes; its message is returned as
    // unhandled.
    int group = -1;
    if (message->GetName() == kEffectsSlider) group = kEffectsGroup;
    if (message->GetName() == kMusicSlider) group = kMusicGroup;
    TSlider* slider = group < 0 ? nullptr : FindSlider(message->GetName().CStr());
    if (!slider) return false;
    if (TSoundManager* sound = TSoundManager::Instance()) sound->SetGroupVolume(group, slider->GetValue());
    mUnsaved = true;
    return true;
}

void TOptions::SaveVolumes() {
    if (!gPlayerManager) return;
    TPrefsDB& prefs = *gPlayerManager->prefs;
    // A slider that is missing leaves its stored level untouched. A value of 0.4567 is stored as
    // 456, since the cast cuts off the fraction.
    const TSlider* effects = FindSlider(kEffectsSlider);
    const TSlider* music = FindSlider(kMusicSlider);
    // Both values reach the file in one commit, so a crash between them cannot leave half a choice stored.
    if (effects)
        prefs.SetInt("soundlevel", static_cast<int>(effects->GetValue() * 1000.0f), TPrefsDB::kCurrentUser, false);
    if (music) prefs.SetInt("musiclevel", static_cast<int>(music->GetValue() * 1000.0f), TPrefsDB::kCurrentUser, false);
    prefs.Commit();
    // From here on the destructor keeps the volumes as they are, until a slider moves again.
    mUnsaved = false;
}

TSlider* TOptions::FindSlider(const char* name) { return CheckedCast<TSlider>(FindChild(name, -1)); }

}  // namespace Brassmoor
