/*
 * Checks how stored player preferences turn into the sound manager's volumes, by writing values to
 * a preferences file in a temporary folder, applying them and reading the volumes back. One
 * preferences object and one manager serve the whole table of cases, so each row starts from what
 * the rows before it stored.
 */
#include "core/sound/soundmanager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "core/base/settings.h"
#include "core/prefs/prefsdb.h"
#include "tests/host/os/tempfolder.h"

namespace soundmanager_test {

using namespace TS50;

// The player's preferences reach the manager: the two group levels in thousandths (750 when unset) and the mute
// "soundoff", which silences what is heard and keeps the user's master volume for when it is cleared.
TEST(SoundManagerPreferences, LevelsAndSoundOffOfTheCurrentPlayerApply) {
    const TString keyBefore = GetSetting("encryptionkey");
    SetSetting("encryptionkey", "S0undTestKey");
    const host_test::TempFolder temp;
    ASSERT_FALSE(temp.path().empty());
    const std::string& folder = temp.path();
    {
        TPrefsDB prefs(false, (folder + "/prefsdb.dat").c_str());
        TSoundManager manager(false);
        manager.SetMasterVolume(0.9f);
        // The row with nothing stored has to come first, since later rows leave their levels in
        // the file. In the second row 500 and 250 become 0.5 and 0.25, which under the master
        // volume of 0.9 gives 0.45 and 0.225.
        const struct {
            const char* name;
            int soundLevel, musicLevel, soundOff;  // -1: not stored
            float effects, music;
            bool muted;
        } cases[] = {
            {"nothing stored", -1, -1, -1, 0.75f, 0.75f, false},
            {"levels stored", 500, 250, 0, 0.5f, 0.25f, false},
            {"sound off", 500, 250, 1, 0.5f, 0.25f, true},
            {"sound on again", 1000, 0, 0, 1.0f, 0.0f, false},
        };
        prefs.SetCurrentUser(0);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            if (c.soundLevel >= 0) prefs.SetInt("soundlevel", c.soundLevel, TPrefsDB::kCurrentUser, false);
            if (c.musicLevel >= 0) prefs.SetInt("musiclevel", c.musicLevel, TPrefsDB::kCurrentUser, false);
            if (c.soundOff >= 0) prefs.SetInt("soundoff", c.soundOff, TPrefsDB::kCurrentUser, false);
            manager.ApplyPreferences(prefs);
            EXPECT_EQ(manager.IsMuted(TSoundMute::kSoundOff), c.muted);
            EXPECT_FLOAT_EQ(manager.GetVolume(-1), 0.9f);
            EXPECT_FLOAT_EQ(manager.GetVolume(0), 0.9f * c.effects);
            EXPECT_FLOAT_EQ(manager.GetVolume(1), 0.9f * c.music);
            // GetVolume keeps the set level under the mute while GetGroupVolume drops to 0: the
            // third row expects 0.225 from one and 0 from the other.
            EXPECT_FLOAT_EQ(manager.GetGroupVolume(1), c.muted ? 0.0f : 0.9f * c.music);
        }
    }
    SetSetting("encryptionkey", keyBefore);
}

}  // namespace soundmanager_test
