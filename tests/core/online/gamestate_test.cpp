/*
 * Exercises the key-value store for game state and the handlers that watch it. SetState stores a
 * value, then offers it to the handlers in the order they were added until one takes it; GetState
 * passes the stored value through them in the same order. Certain keys do more: a leading ++
 * counts up, and mute reaches the sound manager. The store owns its handlers, and on its end it
 * shuts them down, deletes them and removes its Lua functions.
 */
#include "core/online/gamestate.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/script/script.h"
#include "core/sound/soundmanager.h"

namespace gamestate_test {

using namespace TS50;

// Records what it sees into a log shared by all handlers of a test.
class RecordingHandler : public TGameStateHandler {
public:
    RecordingHandler(std::string name, std::vector<std::string>* log) : mName(std::move(name)), mLog(log) {}
    // Deletion is logged too, so a test can see who deletes a handler and when; the log has to
    // outlive the handler for this.
    ~RecordingHandler() override { mLog->push_back(mName + ":deleted"); }

    bool SetValue(const char* key, const char* value) override {
        mLog->push_back(mName + ":" + key + "=" + value);
        return takesWrites;
    }
    const char* GetValue(const char* key, const char* current) override {
        if (rewrite.empty() || std::string(key) != "rewritten") return current;
        // Kept in a member because the returned pointer must stay valid after the call; it holds
        // until the next rewritten read.
        mSeen = std::string(current) + rewrite;
        return mSeen.c_str();
    }
    bool QueryRestartMode() override { return restart; }
    bool QueryMuteGame() override { return mute; }
    void Shutdown() override {
        mLog->push_back(mName + ":shutdown");
        TGameStateHandler::Shutdown();
    }

    bool takesWrites = false;
    bool restart = false;
    bool mute = false;
    std::string rewrite;

private:
    std::string mName;
    std::vector<std::string>* mLog;
    std::string mSeen;
};

class GameStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Below full volume, so unmuting to exactly this value can be told from a reset to 1.
        sound_.SetMasterVolume(0.8f);
        store_ = std::make_unique<TGameState>();
        state_ = store_.get();
    }
    // The handlers write to log_ when deleted, and log_ is declared after store_ and so destroyed
    // before it. Resetting the store here lets them go while the log still exists.
    void TearDown() override { store_.reset(); }
    RecordingHandler* Add(const std::string& name) {
        // A bare pointer because AddHandler takes ownership; the returned one is good for as long
        // as the store lives.
        auto* handler = new RecordingHandler(name, &log_);
        state_->AddHandler(handler);
        return handler;
    }

    TSoundManager sound_{false};
    // The process-wide store needs the platform facade; the store's own behaviour is tested on an instance.
    std::unique_ptr<TGameState> store_;
    // Points at the store in store_ and does not own it, so it must not be used after
    // store_.reset().
    TGameState* state_ = nullptr;
    std::vector<std::string> log_;
};

TEST_F(GameStateTest, HandlersSeeStoredWritesInOrder) {
    RecordingHandler* first = Add("first");
    Add("second");
    state_->SetState("level", "3");
    // Handlers get the number as text, just as they do for SetState.
    state_->SetStateInt("score", -12);
    EXPECT_EQ(log_,
              (std::vector<std::string>{"first:level=3", "second:level=3", "first:score=-12", "second:score=-12"}));

    // Taking a write hides it from later handlers but never undoes the store.
    log_.clear();
    first->takesWrites = true;
    state_->SetState("level", "4");
    EXPECT_EQ(log_, std::vector<std::string>{"first:level=4"});
    EXPECT_STREQ(state_->GetState("level").CStr(), "4");
}

TEST_F(GameStateTest, IncrementKeys) {
    // Missing, empty and non-numeric values count as 0 and so become 1. The null case has to come
    // first, while the key has not been written yet.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {{nullptr, "1"}, {"", "1"}, {"41", "42"}, {"abc", "1"}, {"-3", "-2"}};
    for (const auto& c : cases) {
        if (c.before) state_->SetState("count", c.before);
        state_->SetState("++count", "ignored");
        EXPECT_STREQ(state_->GetState("count").CStr(), c.after) << (c.before ? c.before : "missing");
        state_->SetState("count", "");
    }
    // The prefix is an instruction, not part of the name: nothing is stored under "++count"
    // itself.
    EXPECT_STREQ(state_->GetState("++count").CStr(), "");
}

TEST_F(GameStateTest, ReadsEnterMissingKeysAndPassThroughHandlers) {
    EXPECT_STREQ(state_->GetState("never").CStr(), "");
    RecordingHandler* a = Add("a");
    RecordingHandler* b = Add("b");
    a->rewrite = "+a";
    b->rewrite = "+b";
    state_->SetState("rewritten", "v");
    // Each handler gets the answer of the one before it: v, then v+a, then v+a+b.
    EXPECT_STREQ(state_->GetState("rewritten").CStr(), "v+a+b");
}

// Muting silences what is heard and keeps the user's master volume, so unmuting brings back exactly that.
TEST_F(GameStateTest, MuteSilencesTheSoundAndKeepsTheUsersVolume) {
    state_->SetState("mute", "1");
    EXPECT_TRUE(sound_.IsMuted(TSoundMute::kGameState));
    EXPECT_EQ(sound_.GetGroupVolume(0), 0.0f);
    // Muting twice must not take the silent volume for the user's own, or unmuting would bring
    // back 0.
    state_->SetState("mute", "1");
    EXPECT_EQ(sound_.GetGroupVolume(0), 0.0f);
    EXPECT_FLOAT_EQ(sound_.GetVolume(-1), 0.8f);
    EXPECT_TRUE(state_->QueryMuteGame());
    state_->SetState("mute", "0");
    EXPECT_FALSE(sound_.IsMuted(TSoundMute::kGameState));
    EXPECT_FLOAT_EQ(sound_.GetGroupVolume(0), 0.8f);
    EXPECT_FALSE(state_->QueryMuteGame());

    // The game-state mute leaves the other mutes alone.
    sound_.SetMuted(TSoundMute::kPortal, true);
    state_->SetState("mute", "1");
    state_->SetState("mute", "0");
    EXPECT_TRUE(sound_.IsMuted(TSoundMute::kPortal));
    // Still silent although the game-state mute is off, because one remaining mute is enough.
    EXPECT_EQ(sound_.GetGroupVolume(0), 0.0f);
    sound_.SetMuted(TSoundMute::kPortal, false);

    // A handler that takes the write also takes the mute reaction.
    Add("taker")->takesWrites = true;
    state_->SetState("mute", "1");
    EXPECT_FALSE(sound_.IsMuted(TSoundMute::kGameState));
    EXPECT_FLOAT_EQ(sound_.GetGroupVolume(0), 0.8f);
}

TEST_F(GameStateTest, QueriesAskHandlersInOrder) {
    EXPECT_FALSE(state_->QueryRestartMode());
    EXPECT_FALSE(state_->QueryJumpToMenu());
    EXPECT_FALSE(state_->QueryMuteGame());
    Add("quiet");
    RecordingHandler* loud = Add("loud");
    loud->restart = true;
    loud->mute = true;
    // The first handler's false does not settle the question; the next one is asked, and one true
    // is enough.
    EXPECT_TRUE(state_->QueryRestartMode());
    EXPECT_TRUE(state_->QueryMuteGame());
    EXPECT_FALSE(state_->QueryJumpToMenu());
}

TEST_F(GameStateTest, TeardownShutsDownThenDeletes) {
    Add("a");
    Add("b");
    store_.reset();
    // Each handler is shut down before the first is deleted, so during Shutdown the others still
    // exist.
    EXPECT_EQ(log_, (std::vector<std::string>{"a:shutdown", "b:shutdown", "a:deleted", "b:deleted"}));
}

// Without the platform facade there is no store: the request answers null and a handler handed over is deleted.
TEST_F(GameStateTest, NoStoreWithoutThePlatformFacade) {
    EXPECT_EQ(GetGameState(), nullptr);
    AddGameStateHandler(new RecordingHandler("orphan", &log_));
    EXPECT_EQ(log_, std::vector<std::string>{"orphan:deleted"});
    // Adding a handler did not create a store either.
    EXPECT_EQ(GetGameState(), nullptr);
}

TEST_F(GameStateTest, LuaFunctionsReachTheStoreAndGoWithIt) {
    TScript script;
    state_->BindLua(script);
    Add("h");
    // The increment needs no value argument. Handlers see it as a plain write of the result,
    // fromLua=6, without the prefix.
    ASSERT_TRUE(script.DoLuaString("_SetState('fromLua', 5); _SetState('++fromLua')"));
    EXPECT_STREQ(state_->GetState("fromLua").CStr(), "6");
    EXPECT_EQ(log_, (std::vector<std::string>{"h:fromLua=5", "h:fromLua=6"}));
    lua_State* L = script.GetLuaState();
    // Asks for four results, which lie on the Lua stack in order, the first at -4 and the last at
    // -1.
    ASSERT_TRUE(script.DoLuaString("return GetState('fromLua'), QueryMuteGame(), QueryRestartMode(), QueryJumpToMenu()",
                                   -1, 4));
    EXPECT_STREQ(lua_tostring(L, -4), "6");
    EXPECT_FALSE(lua_toboolean(L, -3));
    EXPECT_FALSE(lua_toboolean(L, -2));
    EXPECT_FALSE(lua_toboolean(L, -1));
    lua_settop(L, 0);

    // The script is a local and would be gone by TearDown, so the store is ended here, while the
    // functions can still be taken out of the script. Left there, they would call into a deleted
    // store.
    store_.reset();
    ASSERT_TRUE(script.DoLuaString("return GetState == nil and _SetState == nil", -1, 1));
    EXPECT_TRUE(lua_toboolean(L, -1));
    lua_settop(L, 0);
}

}  // namespace gamestate_test
