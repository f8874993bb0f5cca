/*
 * Drives the portal bridge from both ends: game code's side by writing keys into a store, the
 * host's side by feeding command numbers, mostly through the "windowmessage" key. An Enable call
 * ties the bridge to a store and picks the edition; from then on keys written to that store reach
 * the bridge first. Results are read back as event texts from a recording channel, as mute flags
 * and volumes, as pause times, or as requests that the store hands out once. Time comes from a
 * test clock that moves only when a test advances it, so intervals can be checked to the
 * millisecond.
 */
#include "core/online/portal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/sound/soundmanager.h"
#include "tests/core/base/fake_time.h"
#include "tests/support/recordingportalchannel.h"

namespace TS50 {
namespace {

using testing::ForwardingPortalChannel;
using testing::RecordingPortalChannel;
using Events = std::vector<std::string>;

// A bridge with a recording channel, its handler in a store of its own, a sound manager and a test clock.
class PortalTest : public ::testing::Test {
protected:
    // The volume is 0.8 rather than full, so a test can tell the user's own volume coming back
    // from a reset to some default. The bridge owns only the forwarder; the recording channel
    // stays with the fixture, where the tests can read it.
    void SetUp() override {
        sound_.SetMasterVolume(0.8f);
        bridge_.SetChannel(std::make_unique<ForwardingPortalChannel>(channel_));
    }
    // The store goes first, while the bridge whose handler it uses, the sound manager and the
    // clock still exist.
    void TearDown() override { store_.reset(); }

    void Set(const char* key, const char* value) { store_->SetState(key, value); }
    void Command(int command) { store_->SetStateInt("windowmessage", command); }
    // Hands out the events since the last call and forgets them, so a later check sees only what
    // came after. The texts are put together from the recorded pieces, which is why clearing the
    // pieces is enough.
    Events TakeEvents() {
        Events events = channel_.Events();
        channel_.pieces.clear();
        return events;
    }

    // Declared first, so the clock is there before the sound manager and the bridge are made and
    // outlives them. Bridges that tests create locally run on it too.
    TFakeEngineTime time_{100000};
    TSoundManager sound_{false};
    RecordingPortalChannel channel_;
    TPortalBridge bridge_;
    std::unique_ptr<TGameState> store_ = std::make_unique<TGameState>();
};

TEST_F(PortalTest, EventsLeaveInEightBytePiecesEndingWithTheNul) {
    bridge_.EnableFennixEdition(store_.get());
    Set("cmdline", "game.exe -com_interval=0");
    Command(kPortalNewGame);
    // A restart is sent only after a score was submitted, and the game end submits one. The events
    // of this step are dropped so that the counts below start from nothing.
    Set("gameover", "1");
    TakeEvents();

    // "Restart" and its NUL fill one piece exactly.
    time_.Advance(1000);
    Set("restartbutton", "1");
    ASSERT_EQ(channel_.pieces.size(), 1u);
    // The characters are packed with the first one in the lowest byte: R is 0x52, e 0x65, s 0x73
    // and t 0x74, which read as one number give 0x74736552.
    EXPECT_EQ(channel_.pieces[0].first, 0x74736552u);   // "Rest"
    EXPECT_EQ(channel_.pieces[0].second, 0x00747261u);  // "art\0"
    channel_.pieces.clear();

    // The game end has 32 characters: four full pieces, then one that holds only the NUL.
    Set("gameover", "1");
    const Events events = channel_.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "GameEnd(\"<gamedata></gamedata>\")");
    // A text of n characters needs n + 1 bytes with its NUL, rounded up to whole pieces, which is
    // (n + 8) / 8: 7 characters give 1 piece, 8 give 2. For the 32 characters of the game end this
    // is 5.
    EXPECT_EQ(channel_.pieces.size(), (events[0].size() + 8) / 8 + 5);
    // The unused bytes behind the NUL are zero as well, so the last piece is zero in both halves.
    EXPECT_EQ(channel_.pieces.back(), std::make_pair(0u, 0u));
}

TEST_F(PortalTest, GameStateKeysGiveTheEventTexts) {
    struct Case {
        const char* edition;
        const char* key;
        const char* value;
        Events events;
    };
    // The time in the texts is whole seconds, cut off: 2500 ms after the new game read as 2. An
    // empty value still raises "breaknow" and "sessionready", and the load broadcast reports 100
    // whatever value was set. Only the Fennix score submission carries level and sublevel.
    const Case cases[] = {
        {"fennix", "score", "1234", {"ScoreBroadcast(\"<game><score>1234</score><time>2</time></game>\")"}},
        {"fennix", "breaknow", "", {"GameBreak(\"<data><breakpoint>1</breakpoint></data>\")"}},
        {"fennix", "gamemode", "timed", {"GameReady(\"<data><mode>timed</mode></data>\")"}},
        {"fennix", "pause", "1", {"GamePause(\"<data>true</data>\")"}},
        {"fennix", "sessionready", "", {"SessionReady(\"<data></data>\")"}},
        {"fennix", "loadbroadcast", "40", {}},
        {"qorin", "loadbroadcast", "40", {"LoadBroadcast(\"<data><percentcomplete>100</percentcomplete></data>\")"}},
        {"qorin", "pause", "1", {}},
        {"fennix",
         "gameover",
         "1",
         {"ScoreSubmit(\"<game><score>77</score><time>2</time><level>3</level><sublevel>4</sublevel></game>\")",
          "GameEnd(\"<gamedata></gamedata>\")"}},
        {"qorin",
         "gameover",
         "1",
         {"ScoreSubmit(\"<game><score>77</score><time>2</time></game>\")", "GameEnd(\"<gamedata></gamedata>\")"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edition) + " " + c.key);
        // Bridge, channel and store are new for each case, so no running game, throttle time or
        // score carries over from the case before.
        TPortalBridge bridge;
        RecordingPortalChannel channel;
        bridge.SetChannel(std::make_unique<ForwardingPortalChannel>(channel));
        TGameState store;
        if (std::string(c.edition) == "qorin") {
            bridge.EnableQorinEdition(&store);
        } else {
            bridge.EnableFennixEdition(&store);
        }
        store.SetState("level", "3");
        store.SetState("sublevel", "4");
        store.SetState("score", "77");
        // The score of 77 was set before this command, when no game was running, so it caused no
        // broadcast. It is still the score that the game end submits.
        store.SetStateInt("windowmessage", kPortalNewGame);
        time_.Advance(2500);
        store.SetState(c.key, c.value);
        EXPECT_EQ(channel.Events(), c.events);
    }
}

TEST_F(PortalTest, ScoreBroadcastsAreThrottledUntilANewGame) {
    bridge_.EnableFennixEdition(store_.get());
    Set("score", "5");
    EXPECT_TRUE(TakeEvents().empty()) << "no game is running yet";
    Command(kPortalNewGame);
    // The first score after a new game goes out at once. The one 3000 ms later falls inside the
    // interval and is dropped, which leaves one event.
    Set("score", "10");
    time_.Advance(3000);
    Set("score", "20");
    EXPECT_EQ(TakeEvents().size(), 1u);
    // This lands exactly 5000 ms after the last broadcast, so the limit itself already counts as
    // passed. The dropped score in between did not start the interval again.
    time_.Advance(2000);
    Set("score", "30");
    EXPECT_EQ(TakeEvents().size(), 1u) << "5000 ms after the last one";
    time_.Advance(100);
    Command(kPortalNewGame);
    Set("score", "40");
    EXPECT_EQ(TakeEvents().size(), 1u) << "a new game posts the next one at once";
}

TEST_F(PortalTest, QorinGameReadyHoldsTheGameSilentAndItsClockStillUntilResumed) {
    // The four resume commands must all end the pause in the same way.
    for (const int resume : {kPortalResume, kPortalResume2, kPortalResume3, kPortalResume4}) {
        SCOPED_TRACE(resume);
        // No channel is set here, so the pause, the mute and the clocks have to work without a
        // host to send to.
        TPortalBridge bridge;
        TGameState store;
        bridge.EnableQorinEdition(&store);
        store.SetStateInt("windowmessage", kPortalNewGame);
        EXPECT_FALSE(sound_.IsMuted(TSoundMute::kPortal));
        // Pause time adds up over the life of the bridge, so the checks below compare against this
        // reading rather than against zero.
        const std::uint32_t pausedBefore = bridge.GetHostPauseTime();

        store.SetState("gamemode", "normal");
        EXPECT_TRUE(store.QueryMuteGame() || bridge.IsHostPaused());
        EXPECT_TRUE(sound_.IsMuted(TSoundMute::kPortal));
        time_.Advance(4000);
        // The engine clock leaves out the whole pause, also while it lasts.
        EXPECT_EQ(bridge.GetHostPauseTime() - pausedBefore, 4000u);
        // The game started at this same moment and was held before time moved on, so its clock
        // still stands at 0.
        EXPECT_EQ(bridge.GetState().portalClock->GetTime(), 0);

        store.SetStateInt("windowmessage", resume);
        EXPECT_FALSE(bridge.IsHostPaused());
        EXPECT_FALSE(sound_.IsMuted(TSoundMute::kPortal));
        // After the resume the two clocks change roles: the pause total stays at 4000 while the
        // portal clock runs on to 500.
        time_.Advance(500);
        EXPECT_EQ(bridge.GetHostPauseTime() - pausedBefore, 4000u);
        EXPECT_EQ(bridge.GetState().portalClock->GetTime(), 500);
    }
}

TEST_F(PortalTest, NewGameAfterJumpToMenuRequestsNoRestart) {
    bridge_.EnableFennixEdition(store_.get());
    // The jump to the menu is remembered until the next new game. That new game starts from the
    // menu and so asks for no restart; it also uses up the memory, and the one after it asks
    // again.
    Command(kPortalJumpToMenu);
    EXPECT_TRUE(store_->QueryJumpToMenu());
    EXPECT_FALSE(store_->QueryJumpToMenu()) << "taken once";
    Command(kPortalNewGame);
    EXPECT_FALSE(store_->QueryRestartMode());

    Command(kPortalNewGame);
    EXPECT_TRUE(store_->QueryRestartMode());
    EXPECT_FALSE(store_->QueryRestartMode());
}

TEST_F(PortalTest, SystemModeNamesTheEdition) {
    struct Case {
        bool qorin, fennix;
        const char* cmdline;
        const char* mode;
    };
    // The order of precedence is Qorin, then Fennix, then Ubrix, then the stored value. Ubrix is
    // enabled in every case but counts only with its switch on the command line; with Fennix
    // enabled as well, that switch changes nothing.
    const Case cases[] = {
        {false, true, "game -ubrix", "fennix"}, {true, false, "game", "qorin"},   {true, true, "game", "qorin"},
        {false, false, "game -ubrix", "ubrix"}, {false, false, "game", "stored"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        TPortalBridge bridge;
        TGameState store;
        if (c.qorin) bridge.EnableQorinEdition(&store);
        if (c.fennix) bridge.EnableFennixEdition(&store);
        bridge.EnableUbrixEdition(&store);
        store.SetState("systemmode", "stored");
        store.SetState("cmdline", c.cmdline);
        // The stored value is not overwritten: the edition is put in its place when the key is
        // read.
        EXPECT_EQ(std::string(store.GetState("systemmode").CStr()), c.mode);
    }
}

TEST_F(PortalTest, RestartButtonFollowsTheCommandLineInterval) {
    bridge_.EnableFennixEdition(store_.get());
    Set("cmdline", "game");
    EXPECT_EQ(std::string(store_->GetState("restartbutton").CStr()), "0");
    Set("cmdline", "game -com_interval=5");
    Command(kPortalNewGame);
    time_.Advance(5000);
    // The interval is in seconds and has to be exceeded: at 5000 ms the button is still "0", at
    // 6000 ms it is "1".
    EXPECT_EQ(std::string(store_->GetState("restartbutton").CStr()), "0");
    time_.Advance(1000);
    EXPECT_EQ(std::string(store_->GetState("restartbutton").CStr()), "1");
    Set("restartbutton", "1");
    EXPECT_TRUE(TakeEvents().empty()) << "no score was submitted yet";
    // The button being ready is not enough, since a restart also needs a submitted score. The game
    // end supplies it, and the same press then sends the event without more time passing.
    Set("gameover", "1");
    TakeEvents();
    Set("restartbutton", "1");
    EXPECT_EQ(TakeEvents(), Events{"Restart"});
}

TEST_F(PortalTest, OutsideThePortalEditionsOnlyTheHostKeysAreTaken) {
    bridge_.EnableUbrixEdition(store_.get());
    for (const char* key : {"windowmessage", "loadbroadcast", "sessionready", "gamemode", "score"}) {
        // The recording channel is attached, so an empty event list means that nothing was posted,
        // not that there was nowhere to post it.
        Set(key, "7");
    }
    EXPECT_TRUE(TakeEvents().empty());
    EXPECT_FALSE(store_->QueryRestartMode());
    // The game's own mute still works: the Ubrix edition does not act on "mute", so it leaves the key alone.
    Set("mute", "1");
    EXPECT_TRUE(sound_.IsMuted(TSoundMute::kGameState));
    EXPECT_EQ(sound_.GetGroupVolume(0), 0.0f);
    Set("mute", "0");
    EXPECT_FALSE(sound_.IsMuted(TSoundMute::kGameState));
    EXPECT_FLOAT_EQ(sound_.GetGroupVolume(0), 0.8f);
}

TEST_F(PortalTest, PortalEditionsTakeTheMuteKey) {
    bridge_.EnableQorinEdition(store_.get());
    // Qorin stays silent while no game runs. Without this command the portal flag would be held
    // for that reason too, and "mute" set to "0" could not clear it.
    Command(kPortalNewGame);
    Set("mute", "1");
    EXPECT_FALSE(sound_.IsMuted(TSoundMute::kGameState)) << "the store's own mute did not run";
    EXPECT_TRUE(sound_.IsMuted(TSoundMute::kPortal));
    Set("mute", "0");
    EXPECT_FALSE(sound_.IsMuted(TSoundMute::kPortal));
}

// The portal's mute, the game's "mute" key and the player's "sound off" each hold their own flag: the volume heard
// is the user's while none is set, and lifting one never restores a volume another still holds down.
TEST_F(PortalTest, TheThreeMutesNeverRestoreEachOthersVolume) {
    bridge_.EnableQorinEdition(store_.get());
    Command(kPortalNewGame);
    // While the portal and the game both mute, lifting the portal's flag leaves 0, because the
    // game still holds its own. The 0.8 comes back only at the last step, when "sound off" goes as
    // the third of the three.
    const struct {
        const char* step;
        TSoundMute source;
        bool muted;
        float heard;
    } steps[] = {
        {"portal mutes", TSoundMute::kPortal, true, 0.0f},   {"game mutes", TSoundMute::kGameState, true, 0.0f},
        {"portal lifts", TSoundMute::kPortal, false, 0.0f},  {"sound off", TSoundMute::kSoundOff, true, 0.0f},
        {"game lifts", TSoundMute::kGameState, false, 0.0f}, {"sound on", TSoundMute::kSoundOff, false, 0.8f},
    };
    for (const auto& step : steps) {
        // The portal's flag is moved through the "mute" key, which this edition takes for itself.
        // For the same reason the key cannot reach the game's flag, which is therefore set
        // directly.
        if (step.source == TSoundMute::kPortal) {
            Set("mute", step.muted ? "1" : "0");
        } else if (step.source == TSoundMute::kGameState) {
            sound_.SetMuted(TSoundMute::kGameState, step.muted);
        } else {
            sound_.SetMuted(TSoundMute::kSoundOff, step.muted);
        }
        EXPECT_FLOAT_EQ(sound_.GetGroupVolume(0), step.heard) << step.step;
        EXPECT_FLOAT_EQ(sound_.GetVolume(-1), 0.8f) << step.step << ": the user's own volume is kept";
    }
}

// With a handler for every Enable call, one "breaknow" would be answered several times; exactly
// one event shows that repeated and mixed calls reuse the first.
TEST_F(PortalTest, EverySwitchSharesOneHandler) {
    bridge_.EnableQorinEdition(store_.get());
    bridge_.EnableFennixEdition(store_.get());
    bridge_.EnableUbrixEdition(store_.get());
    bridge_.EnableQorinEdition(store_.get());
    Command(kPortalNewGame);
    Set("breaknow", "1");
    EXPECT_EQ(TakeEvents(), Events{"GameBreak(\"<data><breakpoint>1</breakpoint></data>\")"});
}

TEST_F(PortalTest, InsertedTextsAreEscaped) {
    bridge_.EnableFennixEdition(store_.get());
    // The value ends up in XML inside a quoted argument, so a raw quote, backslash or tag would
    // break out of it. The ampersands that the replacements bring in are not escaped a second
    // time.
    Set("gamemode", "a\"</mode><x>&\\'");
    EXPECT_EQ(TakeEvents(), Events{"GameReady(\"<data><mode>a&quot;&lt;/mode&gt;&lt;x&gt;&amp;&#92;&apos;</mode>"
                                   "</data>\")"});
}

// The portal's flag is the only one it moves: the user's "sound off" and the game's mute are not undone by it.
TEST_F(PortalTest, PortalMuteMovesOnlyItsOwnFlag) {
    struct Case {
        int command;
        const char* key;
        const char* value;
        bool muted;
    };
    // The portal's flag stays up while a mute or a pause remains, so lifting one is not enough:
    // after mute, pause, unmute it is still set by the pause, and only "pause" set to "0" clears
    // it. The second half does the same in the other order, mixing keys with commands.
    const Case steps[] = {
        {kPortalMuteOn, nullptr, nullptr, true},
        {0, "pause", "1", true},
        {kPortalMuteOff, nullptr, nullptr, true},
        {0, "pause", "0", false},
        {0, "mute", "1", true},
        {kPortalPause, nullptr, nullptr, true},
        {0, "mute", "0", true},
        {kPortalResume, nullptr, nullptr, false},
    };
    // Both other flags are raised beforehand, so a step that cleared them by mistake would show.
    sound_.SetMuted(TSoundMute::kSoundOff, true);
    sound_.SetMuted(TSoundMute::kGameState, true);
    bridge_.EnableFennixEdition(store_.get());
    for (const Case& step : steps) {
        if (step.key) {
            Set(step.key, step.value);
        } else {
            Command(step.command);
        }
        EXPECT_EQ(sound_.IsMuted(TSoundMute::kPortal), step.muted) << (step.key ? step.key : "command");
        EXPECT_TRUE(sound_.IsMuted(TSoundMute::kSoundOff));
        EXPECT_TRUE(sound_.IsMuted(TSoundMute::kGameState));
    }
}

TEST_F(PortalTest, QorinIsSilentUntilAGameRuns) {
    bridge_.EnableQorinEdition(store_.get());
    Set("sessionready", "1");
    EXPECT_TRUE(sound_.IsMuted(TSoundMute::kPortal));
    // A resume ends only a pause. The silence here comes from no game running, so it needs a
    // command that starts one; the restart does that and also asks the game to restart.
    Command(kPortalResume);
    EXPECT_TRUE(sound_.IsMuted(TSoundMute::kPortal)) << "resumed, but no game runs";
    Command(kPortalRestart);
    EXPECT_TRUE(store_->QueryRestartMode());
    EXPECT_FALSE(sound_.IsMuted(TSoundMute::kPortal));
}

TEST_F(PortalTest, HostCommandsArriveThroughTheChannel) {
    bridge_.EnableFennixEdition(store_.get());
    // The 0 in the middle is not an end mark: one poll has to empty the whole queue, and the jump
    // to the menu behind it must still arrive.
    channel_.commands = {kPortalMuteOn, 0, 11, kPortalJumpToMenu};
    bridge_.PollHost(store_.get());
    EXPECT_TRUE(channel_.commands.empty());
    EXPECT_TRUE(store_->QueryMuteGame());
    EXPECT_TRUE(store_->QueryJumpToMenu());
}

}  // namespace
}  // namespace TS50
