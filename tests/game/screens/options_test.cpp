#include "game/screens/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/window/button.h"
#include "core/window/slider.h"
#include "tests/game/screens/screentest.h"
#include "tests/support/testpaths.h"

namespace game_test {
namespace {

using Brassmoor::TOptions;
using TS50::TPrefsDB;

constexpr char kOptionsLayout[] = "scripts/options.lua";

// The options dialog of the sample assets over the GL screen.
class OptionsTest : public ScreenTest {
protected:
    TS50::TSlider* Slider(TS50::TWindow* dialog, const char* name) {
        return TS50::CheckedCast<TS50::TSlider>(dialog->FindChild(name, -1));
    }
    bool Toggled(TS50::TWindow* dialog, const char* name) {
        const auto* button = TS50::CheckedCast<TS50::TButton>(dialog->FindChild(name, -1));
        return button && button->GetToggleState();
    }
    // A slider moved by the player: its value reported as a drag reports it.
    void Move(TS50::TWindow* dialog, const char* name, float value) {
        TS50::TSlider* slider = Slider(dialog, name);
        ASSERT_NE(slider, nullptr) << name;
        slider->SetValue(value, false);
        manager_->ProcessMessages();
    }
    // What a new run of the game finds stored for the player.
    int Stored(const char* key) {
        OpenPlayers();
        return prefs_->GetInt(key, -1, TPrefsDB::kCurrentUser);
    }
};

// Every way out of the dialog: OK keeps what the sliders show, in the file and in the sound groups; Cancel and
// Escape put the groups back to the stored volumes and store nothing. The switches act at once either way.
TEST_F(OptionsTest, EveryWayOutKeepsOrRestoresTheVolumes) {
    struct Case {
        const char* what;
        std::function<void(TS50::TWindow*)> act;
        bool closed;
        int soundlevel, musiclevel, soundoff;
        float effects, music;
    };
    const Case cases[] = {
        {"OK keeps the moved sliders",
         [this](TS50::TWindow* d) {
             Move(d, "sfxlevelslider", 0.2f);
             Move(d, "musiclevelslider", 0.7499f);
             ClickOn(d, "ok");
         },
         true, 200, 749, 0, 0.2f, 0.7499f},
        {"Enter is OK",
         [this](TS50::TWindow* d) {
             Move(d, "musiclevelslider", 1.0f);
             Key(TS50::kKeyEnter);
         },
         true, 750, 1000, 0, 0.75f, 1.0f},
        {"Cancel keeps the stored volumes",
         [this](TS50::TWindow* d) {
             Move(d, "sfxlevelslider", 0.1f);
             ClickOn(d, "cancel");
         },
         true, 750, 750, 0, 0.75f, 0.75f},
        {"Escape keeps the stored volumes",
         [this](TS50::TWindow* d) {
             Move(d, "musiclevelslider", 0.0f);
             Key(TS50::kKeyEscape);
         },
         true, 750, 750, 0, 0.75f, 0.75f},
        {"the mute switch acts at once and stays after Cancel",
         [this](TS50::TWindow* d) {
             ClickOn(d, "mutebox");
             EXPECT_TRUE(Toggled(d, "mutebox"));
             ClickOn(d, "cancel");
         },
         true, 750, 750, 1, 0.75f, 0.75f},
        {"a refused full-screen switch goes back",
         [this](TS50::TWindow* d) {
             ClickOn(d, "fullscreen");
             EXPECT_FALSE(Toggled(d, "fullscreen"));
         },
         false, 750, 750, 0, 0.75f, 0.75f},
        {"another key changes nothing",
         [this](TS50::TWindow* d) {
             Move(d, "sfxlevelslider", 0.5f);
             Key('a');
         },
         false, 750, 750, 0, 0.5f, 0.75f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        prefs_->SetInt("soundlevel", 750, TPrefsDB::kCurrentUser, false);
        prefs_->SetInt("musiclevel", 750, TPrefsDB::kCurrentUser, false);
        prefs_->SetInt("soundoff", 0, TPrefsDB::kCurrentUser, true);
        players_->ApplyVolumes();
        TS50::TModalWindow* dialog = Open(kOptionsLayout);
        ASSERT_NE(dialog, nullptr);
        c.act(dialog);
        Step(20);
        manager_->DestroyPendingWindows();
        EXPECT_EQ(IsOpen(dialog), !c.closed);
        EXPECT_NEAR(sound_->GetVolume(TOptions::kEffectsGroup), c.effects, 1e-4);
        EXPECT_NEAR(sound_->GetVolume(TOptions::kMusicGroup), c.music, 1e-4);
        EXPECT_EQ(sound_->IsMuted(TS50::TSoundMute::kSoundOff), c.soundoff == 1);
        if (!c.closed) {
            manager_->CloseWindow(dialog->GetIdString());
            manager_->ProcessMessages();
            manager_->DestroyPendingWindows();
        }
        EXPECT_EQ(Stored("soundlevel"), c.soundlevel);
        EXPECT_EQ(Stored("musiclevel"), c.musiclevel);
        EXPECT_EQ(Stored("soundoff"), c.soundoff);
    }
}

// The dialog opens on the stored choices and plays the volumes at once; stored values outside 0..1000 come in as
// the nearest volume, and a dialog without some of its controls still sets the others.
TEST_F(OptionsTest, TheDialogOpensOnTheStoredChoices) {
    struct Case {
        const char* what;
        int soundlevel, musiclevel, soundoff;
        bool withMute;
        float effects, music;
    };
    constexpr int kNone = std::numeric_limits<int>::min();
    const Case cases[] = {
        {"stored values", 300, 900, 1, true, 0.3f, 0.9f},
        {"nothing stored", kNone, kNone, kNone, true, 0.75f, 0.75f},
        {"values out of range", 5000, -20, 0, true, 1.0f, 0.0f},
        {"a dialog without the mute switch", 100, 200, 1, false, 0.1f, 0.2f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClosePlayers();
        std::filesystem::remove(UserFolder() + "/prefsdb.dat");
        OpenPlayers();
        for (const auto& value : {std::make_pair("soundlevel", c.soundlevel),
                                  std::make_pair("musiclevel", c.musiclevel), std::make_pair("soundoff", c.soundoff)}) {
            if (value.second != kNone) prefs_->SetInt(value.first, value.second, TPrefsDB::kCurrentUser, true);
        }
        sound_->SetGroupVolume(0, 0.5f);
        sound_->SetGroupVolume(1, 0.5f);
        std::string layout = kOptionsLayout;
        if (!c.withMute) {
            std::ifstream in(std::string(BRASSMOOR_ASSETS) + "/" + kOptionsLayout, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            const std::string::size_type at = text.find("    Switch(\"mutebox\"");
            ASSERT_NE(at, std::string::npos);
            text.erase(at, text.find('\n', at) + 1 - at);
            Write("assets/scripts/nomute.lua", text);
            Mount();
            layout = "scripts/nomute.lua";
        }
        TS50::TModalWindow* dialog = Open(layout);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->FindChild("mutebox", -1) != nullptr, c.withMute);
        EXPECT_EQ(Toggled(dialog, "mutebox"), c.withMute && c.soundoff == 1);
        EXPECT_NEAR(Slider(dialog, "sfxlevelslider")->GetValue(), c.effects, 1e-4);
        EXPECT_NEAR(Slider(dialog, "musiclevelslider")->GetValue(), c.music, 1e-4);
        EXPECT_NEAR(sound_->GetVolume(0), c.effects, 1e-4);
        EXPECT_NEAR(sound_->GetVolume(1), c.music, 1e-4);
        manager_->CloseWindow(dialog->GetIdString());
        manager_->ProcessMessages();
        manager_->DestroyPendingWindows();
    }
}

// SaveVolumes goes with the dialog: a call after it closed is a Lua error, not a call into a deleted window.
TEST_F(OptionsTest, SaveVolumesGoesWithTheDialog) {
    TS50::TModalWindow* dialog = Open(kOptionsLayout);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(Run("SaveVolumes()"));
    Key(TS50::kKeyEscape);
    manager_->DestroyPendingWindows();
    ASSERT_FALSE(IsOpen(dialog));
    EXPECT_FALSE(Run("SaveVolumes()"));
}

// On the GL device the switches show their states and each slider's thumb stands at its volume.
TEST_F(OptionsTest, TheDialogShowsTheChoices) {
    prefs_->SetInt("soundlevel", 100, TPrefsDB::kCurrentUser, false);
    prefs_->SetInt("musiclevel", 900, TPrefsDB::kCurrentUser, false);
    prefs_->SetInt("soundoff", 1, TPrefsDB::kCurrentUser, true);
    TS50::TModalWindow* dialog = Open(kOptionsLayout);
    ASSERT_NE(dialog, nullptr);
    const std::vector<std::uint32_t> pixels = DrawWindows();
    SaveShot("options.png", pixels);

    const TS50::TRect panel = dialog->FindChild("options", -1)->GetScreenRect();
    EXPECT_NE(At(pixels, panel.left + 8, panel.top + 8) & 0xFFFFFF, 0u) << "the panel";
    // The mute box is on and the full-screen box off: their middles differ.
    const TS50::TRect mute = dialog->FindChild("mutebox", -1)->GetScreenRect();
    const TS50::TRect full = dialog->FindChild("fullscreen", -1)->GetScreenRect();
    const int half = (mute.bottom - mute.top) / 2;
    EXPECT_NE(At(pixels, mute.left + half, mute.top + half), At(pixels, full.left + half, full.top + half));
    // Each thumb is the column of the row that differs most from the rail: near the left for 0.1, the right for 0.9.
    for (const auto& slider : {std::make_pair("sfxlevelslider", 0.1f), std::make_pair("musiclevelslider", 0.9f)}) {
        SCOPED_TRACE(slider.first);
        const TS50::TRect r = dialog->FindChild(slider.first, -1)->GetScreenRect();
        const int y = (r.top + r.bottom) / 2;
        const std::uint32_t rail = At(pixels, r.left + 1, y);
        int first = -1, last = -1;
        for (int x = r.left; x < r.right; ++x) {
            if (At(pixels, x, y) == rail) continue;
            if (first < 0) first = x;
            last = x;
        }
        ASSERT_GE(first, 0) << "no thumb drawn";
        const float middle = static_cast<float>((first + last) / 2 - r.left) / static_cast<float>(r.right - r.left);
        EXPECT_NEAR(middle, slider.second, 0.15f);
    }
}

}  // namespace
}  // namespace game_test
