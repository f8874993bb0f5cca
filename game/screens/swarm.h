#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/asset/assetmanager.h"
#include "core/base/random.h"
#include "core/base/vec.h"
#include "core/script/luabind.h"
#include "core/window/window.h"

namespace TS50 {
class TAnimatedSprite;
class TGameState;
class TSprite;
}  // namespace TS50

namespace Brassmoor {

class TFxSprite;

// The swarm sample (window type "Swarm"): ten birds ("anim/cardinal") flock towards the pointer over a 400 x 400
// field, push their neighbours apart and bounce off the edges; a click catches a bird. Ten catches finish a wave
// and raise the level; the next click starts a new wave. "score", "level", "breaknow", "gameover" and the best
// level "HighestSwarmLevel" go to the game state. A thumb picture ("cursor/thumb") stands in for the pointer and
// two effects ("fx/spinstars.lua", "fx/spinshine.lua", with "fx/star") follow it; the right button switches them.
// Escape opens "scripts/pause.lua". Style numbers: "edgebounce", "damping", "butterflypull", "butterflyrepel".
//
// The sample stands alone, with neither a game nor the menu behind it, so it answers their SendGameMessage itself
// while nobody else does: "quitmenu" (the pause dialog's "Main menu") and "quit" (the portal's jump to the menu)
// close its dialog with the result "menu", once the pause dialog over it has gone.
//
// Every update measures its step on the window's animation clock, the clock its first time was taken from. Without
// the bird animation there are no birds, and every step that would touch one skips it.
class TSwarm : public TS50::TWindow {
    TS_DECLARE_CLASS_FACTORY(TSwarm, TS50::TWindow, TSwarm::Create)

public:
    static constexpr int kBirds = 10;
    static constexpr float kFieldMin = 2.0f, kFieldMax = 398.0f;

    static TS50::TWindow* Create();

    TSwarm();
    ~TSwarm() override;

    bool OnActivate() override;
    void Init(TS50::TWindowStyle& style) override;
    void Draw() override;
    bool OnTimer() override;
    bool OnMouseDown(const TS50::TWindowPoint& point) override;
    bool OnMouseButton(const TS50::TWindowPoint& point, int code) override;
    bool OnMouseMove(const TS50::TWindowPoint& point) override;
    bool OnChar(const TS50::TString& text) override;

    // Starts a new wave: every bird shown, none caught.
    void ResetWave();
    // The Lua function of the same name while the swarm answers it: "quitmenu" and "quit" ask for the menu.
    void SendGameMessage(TS50::TString text);
    // One update of dt seconds.
    void Update(float dt);

    // Null for a bird that was never made.
    TS50::TAnimatedSprite* GetBird(int index) const { return mBirds[index].get(); }
    TS50::TVec2 GetPosition(int index) const;
    void SetPosition(int index, const TS50::TVec2& position);
    TS50::TVec2& Velocity(int index) { return mVelocities[index]; }
    int GetCaught() const { return mCaught; }
    int GetLevel() const { return mLevel; }
    void SetLevel(int level) { mLevel = level; }
    // The game state the values go to; null (the default) is the program's.
    void UseGameState(TS50::TGameState* state) { mState = state; }

private:
    std::uint32_t ClockNow();
    TS50::TGameState* State() const;
    void SetState(const char* key, int value);
    void RunInEffect(const std::shared_ptr<TFxSprite>& effect, const char* code);
    // Takes SendGameMessage in the window script unless a game or the menu has it.
    void BindGameMessages();
    // Closes the dialog with the result "menu" once it is the top one again.
    void LeaveForMenu();

    int mCaught = 0;
    int mLevel = 1;
    std::uint32_t mLastTime = 0;
    bool mTimed = false;
    std::shared_ptr<TS50::TSprite> mField;
    std::array<std::shared_ptr<TS50::TAnimatedSprite>, kBirds> mBirds;
    std::array<TS50::TVec2, kBirds> mVelocities;
    TS50::TAssetMap mAssets;
    TS50::TVec2 mPointer;
    std::shared_ptr<TFxSprite> mStars, mShine;
    float mEdgeBounce = 0.0f, mDamping = 0.0f, mPull = 0.0f, mRepel = 0.0f;
    TS50::TRandom mRandom;
    bool mOwnsCursor = false;
    TS50::TGameState* mState = nullptr;
    bool mToMenu = false;
    bool mTopSeen = false;         // the dialog was the top one at the last tick that wanted the menu
    TS50::TLuaBindings mBindings;  // "SendGameMessage", when the swarm took it
};

}  // namespace Brassmoor
