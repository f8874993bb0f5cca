/*
 * Checks how sound effects named in a Lua table become asset names and then plays in the mixer. A
 * test writes its table, builds a GameSound from it and either looks names up or plays them. The
 * results are read from the mixed sample level, the number of active plays, the per-effect count
 * and the log. Sound files must be in place before the play that needs them, and group volumes are
 * set before it too.
 */
#include "game/sound/gamesound.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/game/scenesoundtest.h"

namespace {

using Brassmoor::GameSound;
using sound_test::GainOf;
using TS50::TString;

class GameSoundTest : public game_test::SceneSoundTest {
protected:
    // The file is written first because the constructor reads it: no test makes a separate load
    // call before using the names.
    std::unique_ptr<GameSound> Table(const std::string& lua) {
        Put(GameSound::kTablePath, lua);
        return std::make_unique<GameSound>();
    }
};

// The second argument is put between "audio/" and ".ogg?group=0?inmemory", and a slash in it is
// kept, so "fx/a" gives "audio/fx/a.ogg" with the options behind. An unregistered name gives an
// empty string.
TEST_F(GameSoundTest, RegistersEachEffectUnderItsAudioAssetName) {
    const auto table = Table(R"(
        registerSFX("sfxItemAdd", "item_add")
        registerSFX("sfxFolder", "fx/a")
        registerSFX("sfxTwice", "first")
        registerSFX("sfxTwice", "second")
    )");
    const struct {
        const char* effect;
        const char* asset;
    } cases[] = {
        {"sfxItemAdd", "audio/item_add.ogg?group=0?inmemory"},
        {"sfxFolder", "audio/fx/a.ogg?group=0?inmemory"},
        {"sfxTwice", "audio/second.ogg?group=0?inmemory"},  // the later registration replaces the earlier
        {"sfxitemadd", ""},                                 // names are compared exactly
        {"sfxNone", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(table->GetAssetName(c.effect), TString(c.asset)) << c.effect;
}

// The table is data: it reaches registerSFX and nothing else, no library to load code or reach files with.
TEST_F(GameSoundTest, TheTableSeesOnlyRegisterSFX) {
    // The script has no way to print, so it reports through the name it registers: a single global
    // from the list that is not nil makes it register "sfxFull", and the lookup of "sfxBare" then
    // comes back empty.
    const auto table = Table(R"(
        local bare = string == nil and os == nil and io == nil and require == nil and dofile == nil and
            loadfile == nil and print == nil and _G == nil and jit == nil and _ALERT == nil
        registerSFX(bare and "sfxBare" or "sfxFull", "bare")
    )");
    EXPECT_EQ(table->GetAssetName("sfxBare"), TString("audio/bare.ogg?group=0?inmemory"));
}

TEST_F(GameSoundTest, EffectReachesTheMixerOnceAtTheEffectsGroupVolume) {
    PutSound("audio/click.ogg", 1.0, 8000);
    const auto table = Table(R"(registerSFX("sfxClick", "click"))");
    // The two groups get different volumes so that a play in the wrong group shows up as a wrong
    // level.
    manager_->SetGroupVolume(0, 0.5f);
    manager_->SetGroupVolume(1, 0.25f);
    table->Play("sfxClick");
    EXPECT_NEAR(NextLevel(), 8000 * GainOf(0.5f), 2.0);
    EXPECT_EQ(manager_->GetActiveCount(), 1u);
}

// The effect's asset name carries two options after two '?' ("?group=0?inmemory"): both are taken, so the sound is
// decoded into memory and plays in the effects group.
TEST_F(GameSoundTest, AnEffectIsDecodedIntoMemoryAndPlaysInTheEffectsGroup) {
    struct StreamingRecorder : TS50::TSoundDataSourceBuilder {
        std::shared_ptr<TS50::TSoundDataSource> Build(const TString&, bool streaming) override {
            asked.push_back(streaming);
            return sound_test::Level(0.5, 1000);
        }
        std::vector<bool> asked;
    } recorder;
    TS50::RegisterSoundDataSourceBuilder("ogg", &recorder);
    Put("audio/click.ogg", "pcm");
    const auto table = Table(R"(registerSFX("sfxClick", "click"))");
    // With group 1 silent, a level other than 0 can't come from a play there.
    manager_->SetGroupVolume(1, 0.0f);
    table->Play("sfxClick");
    // The one-element vector also requires that the source was built exactly once.
    EXPECT_EQ(recorder.asked, std::vector<bool>{false}) << "streamed instead of decoded into memory";
    EXPECT_NE(NextLevel(), 0) << "not played in the effects group";
}

TEST_F(GameSoundTest, TheSameEffectPlayedTwiceGivesTwoPlays) {
    PutSound("audio/click.ogg", 1.0, 3000);
    const auto table = Table(R"(registerSFX("sfxClick", "click"))");
    table->Play("sfxClick");
    table->Play("sfxClick");
    // Both plays are mixed in full: 3000 + 3000 = 6000.
    EXPECT_EQ(NextLevel(), 6000);
    EXPECT_EQ(manager_->GetActiveCount(), 2u);
    EXPECT_EQ(table->TimesPlayed("sfxClick"), 2);
}

TEST_F(GameSoundTest, EffectsPastTheMostPlayingAtOnceWaitForAPlayToEnd) {
    // The sound is short so that the plays end within a few steps, and quiet so that the sum stays
    // small: 32 plays at 100 give 3200.
    PutSound("audio/click.ogg", 0.1, 100);
    const auto table = Table(R"(registerSFX("sfxClick", "click"))");
    for (int i = 0; i < 1000; ++i) table->Play("sfxClick");
    EXPECT_EQ(manager_->GetActiveCount(), GameSound::kMostPlaying);
    EXPECT_EQ(NextLevel(), 100 * static_cast<int>(GameSound::kMostPlaying));
    // The limit is written out in this text, so a change of kMostPlaying needs a change here as
    // well.
    const std::string full = "GameSound: 32 effects play at once; \"sfxClick\" and the effects after it are not played";
    EXPECT_TRUE(LogHas(full));
    // The first and last places found are the same only when the line occurs once, although 968
    // plays were dropped.
    EXPECT_EQ(LogText().find(full), LogText().rfind(full)) << "logged once";
    // The step limit makes a play that never ends fail the next check instead of hanging the test.
    for (int i = 0; i < 100 && manager_->GetActiveCount() > 0; ++i) Step(100);
    EXPECT_EQ(manager_->GetActiveCount(), 0u);
    table->Play("sfxClick");
    EXPECT_EQ(manager_->GetActiveCount(), 1u);
    // 1000 plays asked for in the loop, dropped ones included, and the one after it.
    EXPECT_EQ(table->TimesPlayed("sfxClick"), 1001) << "the walks hear the plays the bound dropped too";
}

TEST_F(GameSoundTest, UnknownEffectIsLoggedAndPlaysNothing) {
    PutSound("audio/click.ogg", 1.0, 3000);
    const auto table = Table(R"(registerSFX("sfxClick", "click"))");
    table->Play("sfxMissing");
    EXPECT_TRUE(LogHas("GameSound: Sound not found \"sfxMissing\""));
    EXPECT_EQ(NextLevel(), 0);
    EXPECT_EQ(manager_->GetActiveCount(), 0u);
    // A name missing from the table is not counted, unlike a registered effect dropped at the
    // limit.
    EXPECT_EQ(table->TimesPlayed("sfxMissing"), 0);
}

TEST_F(GameSoundTest, EffectWithoutItsSoundFilePlaysNothing) {
    const auto table = Table(R"(registerSFX("sfxGone", "gone"))");
    table->Play("sfxGone");
    EXPECT_TRUE(LogHas("Sound asset not found: audio/gone.ogg?group=0?inmemory"));
    EXPECT_EQ(manager_->GetActiveCount(), 0u);
}

TEST_F(GameSoundTest, EffectFileOutsideTheAssetTreeIsRefused) {
    Put("secret.ogg", "pcm");
    // The file and its source both exist, so the silence comes from the refusal and not from a
    // missing sound. The registered name leads to "audio/../secret.ogg", which is this file.
    builder_.sources["secret.ogg"] = sound_test::Level(1.0, 3000);
    const auto table = Table(R"(registerSFX("sfxEscape", "../secret"))");
    table->Play("sfxEscape");
    EXPECT_TRUE(LogHas("names from data stay inside the asset tree"));
    EXPECT_EQ(NextLevel(), 0);
}

TEST_F(GameSoundTest, TableFileThatIsMissingOrFailsLeavesWhatItRegistered) {
    {
        // This has to come before the call to Table, which writes the file whose absence is tested
        // here.
        GameSound empty;
        EXPECT_TRUE(LogHas("GameSound: no effect table \"audio/sound.lua\""));
        EXPECT_EQ(empty.GetAssetName("sfxClick"), TString());
    }
    // The error ends the script at its second statement, so "sfxBefore" stays registered and
    // "sfxAfter" is never reached, which gives the count of 1 in the log.
    const auto table = Table(R"(
        registerSFX("sfxBefore", "before")
        error("broken table")
        registerSFX("sfxAfter", "after")
    )");
    EXPECT_TRUE(LogHas("1 effects were registered"));
    EXPECT_EQ(table->GetAssetName("sfxBefore"), TString("audio/before.ogg?group=0?inmemory"));
    EXPECT_EQ(table->GetAssetName("sfxAfter"), TString());
}

}  // namespace
