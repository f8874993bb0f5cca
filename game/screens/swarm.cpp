/*
 * Runs a small catching game from one timer. Mouse moves just store the pointer and carry the two
 * effects along; the next tick reads that point in Update, which works out velocity and position
 * bird by bird. Clicks hide birds and write score and level to the game state, and the tick polls
 * the same state for a jump to the menu or a restart. A wish for the menu is kept as the flag
 * mToMenu and worked off by the ticks, so SendGameMessage never closes a window from inside a
 * script call. The constructor makes the birds before Init gives them the window's clock.
 */
#include "game/screens/swarm.h"

#include <algorithm>
#include <luajit-2.1/lua.hpp>

#include "core/base/clock.h"
#include "core/base/debuglog.h"
#include "core/base/mat.h"
#include "core/online/gamestate.h"
#include "core/particle/luaparticlesystem.h"
#include "core/render/animatedtexture.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/script/luahandle.h"
#include "core/script/script.h"
#include "core/sprite/animatedsprite.h"
#include "core/system/platform.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowscript.h"
#include "core/window/windowstyle.h"
#include "game/effects/fxsprite.h"
#include "game/gamewindow/game.h"
#include "game/player/customcursor.h"
#include "game/player/playermanager.h"
#include "game/screens/mainmenu.h"

namespace Brassmoor {

using TS50::GetEngineTime;
using TS50::GetGameState;
using TS50::GetPlatform;
using TS50::GetWindowManager;
using TS50::kAnimatedTextureLookup;
using TS50::LuaRawGetGlobal;
using TS50::Mat3Rotation;
using TS50::TAnimatedSprite;
using TS50::TAnimatedTexture;
using TS50::TBegin2dGuard;
using TS50::TClockPtr;
using TS50::TColor;
using TS50::TDrawSpec;
using TS50::TGameState;
using TS50::TLuaStackGuard;
using TS50::TMat3;
using TS50::TModalWindow;
using TS50::TPlatform;
using TS50::TRect;
using TS50::TRenderer;
using TS50::TScript;
using TS50::TSprite;
using TS50::TString;
using TS50::TTexture;
using TS50::TVec2;
using TS50::TVec3;
using TS50::TWindow;
using TS50::TWindowAnim;
using TS50::TWindowManager;
using TS50::TWindowPoint;
using TS50::TWindowScript;
using TS50::TWindowStyle;

namespace {

// Asks for about 62 ticks a second (1000 / 16 = 62.5). The motion depends on the measured time,
// not on this number.
constexpr int kSwarmTimerMs = 16;
constexpr float kRepelGain = 40.0f;
constexpr float kBirdScale = 0.8f;
constexpr int kHitAlpha = 1;
const TVec2 kCursorHotSpot(13.0f, 4.0f);
constexpr char kBirdAnimation[] = "anim/cardinal";

}  // namespace

TWindow* TSwarm::Create() { return new TSwarm(); }

TSwarm::TSwarm() : mField(TSprite::Create(0)) {
    for (TVec2& velocity : mVelocities) velocity = TVec2(0.0f, 0.0f);
    mAssets.AddAsset(kBirdAnimation, nullptr, false);
    const std::shared_ptr<TAnimatedTexture> birds =
        mAssets.Get<TAnimatedTexture>(kBirdAnimation, kAnimatedTextureLookup);
    // Leaving here keeps mField usable but empty and every entry of mBirds null, which is why the
    // loops below test each pointer.
    if (!birds) return;
    for (int i = 0; i < kBirds; ++i) {
        std::shared_ptr<TAnimatedSprite> bird = TAnimatedSprite::Create(i);
        bird->SetTexture(birds);
        bird->PlayAnimation("main");
        // Integer arithmetic spreads the birds along the diagonal: bird 0 starts at 2, bird 1 at
        // 396 / 10 + 2 = 41, bird 9 at 3564 / 10 + 2 = 358, all within the field limits.
        const float p = static_cast<float>(i * 396 / 10 + 2);
        bird->spec = TDrawSpec(TVec2(p, p), 1.0f, kBirdScale, 0);
        // The sizes differ from bird to bird: a random 0 gives the factor 0.5, 500 gives 1.0 and
        // 999 gives 1.499, on top of kBirdScale.
        const float s = static_cast<float>(mRandom.RandomInt(0, 999)) / 1000.0f + 0.5f;
        bird->spec.transform.ScaleUniform(s);
        mField->AddChild(bird);
        // The field draws the bird while the array moves and hides it. Both share one object, so a
        // change made through mBirds shows in the next Draw.
        mBirds[i] = bird;
    }
}

TSwarm::~TSwarm() {
    if (mOwnsCursor && gPlayerManager && gPlayerManager->cursor)
        gPlayerManager->cursor->SetSprite(TVec2(0.0f, 0.0f), nullptr);
    if (TPlatform* platform = GetPlatform()) platform->SetCursorVisible(true);
    if (TGameState* state = State()) {
        const unsigned best = static_cast<unsigned>(state->GetState("HighestSwarmLevel").ToInt());
        // The stored best only rises. mLevel counts the wave being played, so leaving in wave 4
        // after three finished waves stores 4 if the best was lower.
        if (static_cast<unsigned>(mLevel) > best) state->SetStateInt("HighestSwarmLevel", mLevel);
        state->SetStateInt("gameover", 0);
    }
}

TGameState* TSwarm::State() const { return mState ? mState : GetGameState(); }

std::uint32_t TSwarm::ClockNow() {
    TWindowAnim* anim = GetAnim();
    return anim ? anim->GetTime() : GetEngineTime();
}

bool TSwarm::OnActivate() {
    // The step of each update is measured on the window's own clock, so its start is taken there too: a start
    // from another clock makes the first step as long as the difference between the clocks.
    mLastTime = ClockNow();
    mTimed = true;
    return true;
}

void TSwarm::Init(TWindowStyle& style) {
    StartTimer(kSwarmTimerMs, 1);
    if (TModalWindow* modal = GetModalParent()) modal->SetFocusWindow(this);
    // A number missing from the style counts as 0: no pull, no push, no damping, and a bird that
    // meets an edge loses its speed across it.
    mEdgeBounce = static_cast<float>(style.GetNumber("edgebounce", 0.0));
    mDamping = static_cast<float>(style.GetNumber("damping", 0.0));
    mPull = static_cast<float>(style.GetNumber("butterflypull", 0.0));
    mRepel = static_cast<float>(style.GetNumber("butterflyrepel", 0.0));
    TWindowAnim* anim = GetAnim();
    const TClockPtr clock = anim ? anim->GetClock() : nullptr;
    for (const auto& bird : mBirds)
        if (bird && clock) bird->SetClock(clock);

    const std::shared_ptr<TTexture> star = TTexture::Get("fx/star");
    mStars = CreateFxSprite(1, "fx/spinstars.lua");
    if (clock) GetFxAnimTask()->SetClock(clock);
    RunInEffect(mStars, "gStarsActive = false;");
    mShine = CreateFxSprite(1, "fx/spinshine.lua");
    if (clock) GetFxAnimTask()->SetClock(clock);
    mField->AddChild(mStars);
    mField->AddChild(mShine);

    if (gPlayerManager && gPlayerManager->cursor) {
        gPlayerManager->cursor->SetSprite(kCursorHotSpot, TSprite::Create(0, TTexture::Get("cursor/thumb")));
        // Tells the destructor that the cursor picture was set here; without the flag it leaves
        // the player's cursor sprite alone.
        mOwnsCursor = true;
    }
    if (TPlatform* platform = GetPlatform()) platform->SetCursorVisible(false);
    BindGameMessages();
    TWindow::Init(style);
    // Read again at the end, so that the time spent loading effects in Init does not go into the
    // first step.
    mLastTime = ClockNow();
    mTimed = true;
}

void TSwarm::BindGameMessages() {
    TWindowManager* manager = GetWindowManager();
    TWindowScript* script = manager ? manager->GetScript() : nullptr;
    if (!script) return;
    // A game standing behind the sample keeps its own: its "quitmenu" closes everything above the root. The menu's
    // ignores the message, so over the standing menu the sample takes it.
    lua_State* L = script->GetOwnLuaState();
    TLuaStackGuard guard(L);
    LuaRawGetGlobal(L, "SendGameMessage");
    // With no such function the swarm binds its own. An existing one stays if a game is running or
    // no main menu stands; it is replaced only when the menu stands without a game.
    const bool taken = !lua_isnil(L, -1) && (TGame::Current() || !TMainMenu::Current());
    if (!taken) mBindings.Bind(*script, "SendGameMessage", this, &TSwarm::SendGameMessage);
}

void TSwarm::SendGameMessage(TString text) {
    if (text == "quitmenu" || text == "quit") mToMenu = true;
}

void TSwarm::LeaveForMenu() {
    TWindowManager* manager = GetWindowManager();
    TModalWindow* dialog = GetModalParent();
    // The pause dialog that asked must be gone, and its DoModal done: its closing reaches the script in the message
    // pass after it left the stack, and that DoModal takes whatever result is set before. So the swarm waits until
    // it has been the top dialog for a whole tick.
    const bool top = manager && dialog && manager->GetTopModal() == dialog;
    // Two ticks in a row are needed: the first that finds the dialog on top only sets mTopSeen,
    // the second goes on to close it. If another dialog comes on top in between, the flag falls
    // back to false and the count starts again.
    if (!top || !mTopSeen) {
        mTopSeen = top;
        return;
    }
    mToMenu = false;
    mTopSeen = false;
    if (TWindowScript* script = manager->GetScript()) script->SetGlobalString("gReturnValue", "menu");
    manager->CloseWindow(dialog->GetIdString());
}

// The bird at this index must exist, since the pointer is not tested here or in SetPosition. The
// position is the translation part of the transform, m[2].
TVec2 TSwarm::GetPosition(int index) const {
    const TMat3& t = mBirds[index]->spec.transform;
    return TVec2(t.m[2].x, t.m[2].y);
}

void TSwarm::SetPosition(int index, const TVec2& position) {
    TMat3& t = mBirds[index]->spec.transform;
    t.m[2].x = position.x;
    t.m[2].y = position.y;
}

bool TSwarm::OnTimer() {
    if (TWindowManager* manager = GetWindowManager()) manager->Invalidate();
    const std::uint32_t now = ClockNow();
    // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 10
    // it gives 16, a step of 0.016 s. An untimed first tick moves nothing.
    const float dt = mTimed ? static_cast<float>(now - mLastTime) / 1000.0f : 0.0f;
    mLastTime = now;
    mTimed = true;
    Update(dt);
    if (TGameState* state = State()) {
        // The request goes through the Lua global, so whoever holds SendGameMessage answers it. If
        // that is the swarm, mToMenu is set before the test at the end of this same tick.
        if (state->QueryJumpToMenu()) {
            if (TWindowManager* manager = GetWindowManager())
                if (TScript* script = manager->GetScript()) script->DoLuaString("SendGameMessage('quit')");
        }
        // Brings the birds back in the middle of a wave but keeps mLevel, so the next score still
        // counts the finished waves.
        if (state->QueryRestartMode()) ResetWave();
    }
    if (mToMenu) LeaveForMenu();
    return true;
}

// Works in index order, so bird i meets a bird i - 1 that has already moved in this step. Each
// pair of neighbours in the array is pushed apart once; birds further apart in index do not affect
// each other.
void TSwarm::Update(float dt) {
    for (int i = 0; i < kBirds; ++i) {
        if (!mBirds[i]) continue;
        TVec2& vel = mVelocities[i];
        TVec2 pos = GetPosition(i);
        // The pull grows with the distance: at 100 units, a pull of 2 and a step of 0.016 s the
        // velocity gains 3.2.
        vel.x += (mPointer.x - pos.x) * dt * mPull;
        vel.y += (mPointer.y - pos.y) * dt * mPull;
        const TMat3 turn = Mat3Rotation(0.0001f * vel.x + 0.0002f * vel.y);
        // The turn is applied from the left and so would also swing the position around the
        // field's origin; the saved position is put back right after. The turns add up from one
        // update to the next.
        mBirds[i]->spec.transform = Mat3Multiply(turn, mBirds[i]->spec.transform);
        SetPosition(i, pos);
        if (i >= 1 && mBirds[i - 1]) {
            const TVec2 before = GetPosition(i - 1);
            TVec2 d(before.x - pos.x, before.y - pos.y);
            // Two birds on the same spot have no direction between them, so they are parted along
            // x. The lower bound of 1 for q below keeps the division finite and the push bounded
            // at close range.
            if (d.x == 0.0f && d.y == 0.0f) d.x = 1.0f;
            const float q = std::max(d.x * d.x + d.y * d.y, 1.0f);
            // Dividing the difference by its square makes the push fall off with distance. With
            // mRepel 1 and a step of 0.016 s, birds 20 apart get a gain of 0.64 / 400 = 0.0016 and
            // each moves 0.032.
            const float gain = mRepel * kRepelGain * dt / q;
            const TVec2 push(d.x * gain, d.y * gain);
            SetPosition(i - 1, TVec2(before.x + push.x, before.y + push.y));
            pos = TVec2(pos.x - push.x, pos.y - push.y);
        }
        pos.x += vel.x * dt;
        pos.y += vel.y * dt;
        vel.x -= vel.x * mDamping * dt;
        vel.y -= vel.y * mDamping * dt;
        // The test of the velocity's sign lets a bird that is already heading back inside pass, so
        // it is not turned round a second time. With an edge bounce of 0.5, a speed of -100
        // becomes 50.
        if (pos.x < kFieldMin && vel.x < 0.0f) {
            pos.x = kFieldMin;
            vel.x = -vel.x * mEdgeBounce;
        }
        if (pos.y < kFieldMin && vel.y < 0.0f) {
            pos.y = kFieldMin;
            vel.y = -vel.y * mEdgeBounce;
        }
        if (pos.x > kFieldMax && vel.x > 0.0f) {
            pos.x = kFieldMax;
            vel.x = -vel.x * mEdgeBounce;
        }
        if (pos.y > kFieldMax && vel.y > 0.0f) {
            pos.y = kFieldMax;
            vel.y = -vel.y * mEdgeBounce;
        }
        SetPosition(i, pos);
    }
}

void TSwarm::SetState(const char* key, int value) {
    if (TGameState* state = State()) state->SetStateInt(key, value);
}

bool TSwarm::OnMouseDown(const TWindowPoint& point) {
    // After the tenth catch no bird is left to hit, so this click only starts the next wave.
    if (mCaught == kBirds) {
        ResetWave();
        return false;
    }
    // One click catches at most one bird; where several overlap, the highest index wins.
    for (int i = kBirds - 1; i >= 0; --i) {
        TAnimatedSprite* bird = mBirds[i].get();
        if (!bird || !bird->IsVisible()) continue;
        if (!bird->HitTest(point.x, point.y, mField->spec, kHitAlpha, 1)) continue;
        bird->SetVisible(false);
        ++mCaught;
        // The score is written before the level rises: the tenth catch of level 1 gives 10 + 0 =
        // 10, and the first of level 2 gives 1 + 10 = 11, so no points are skipped or counted
        // twice.
        SetState("score", mCaught + (mLevel - 1) * 10);
        if (mCaught == kBirds) SetState("level", ++mLevel);
        return true;
    }
    return false;
}

// Positions, velocities and the level stay as they are; the birds reappear wherever Update has
// carried them, since hidden birds keep flying.
void TSwarm::ResetWave() {
    for (const auto& bird : mBirds)
        if (bird) bird->SetVisible(true);
    mCaught = 0;
    SetState("breaknow", 0);
}

bool TSwarm::OnMouseMove(const TWindowPoint& point) {
    mPointer = TVec2(static_cast<float>(point.x), static_cast<float>(point.y));
    for (const auto& effect : {mStars, mShine}) {
        if (!effect) continue;
        // Replaces only the translation, so any scale or rotation in the effect's transform is
        // kept.
        effect->spec.transform.m[2] = TVec3(mPointer.x, mPointer.y, 1.0f);
    }
    return false;
}

void TSwarm::RunInEffect(const std::shared_ptr<TFxSprite>& effect, const char* code) {
    if (!effect) return;
    if (TScript* script = effect->GetParticleSystem().GetScript()) script->DoLuaString(code);
}

bool TSwarm::OnMouseButton(const TWindowPoint&, int code) {
    if (code != 1) return false;
    // Each script flips its own flag, so the two effects switch independently; Init has set the
    // stars' flag to false.
    RunInEffect(mStars, "gStarsActive = not gStarsActive;");
    RunInEffect(mShine, "gActive = not gActive;");
    return true;
}

bool TSwarm::OnChar(const TString& text) {
    if (text.GetChar(0) != 27) return false;
    if (TWindowManager* manager = GetWindowManager())
        manager->RunScriptWithWindow(this, "DoModal('scripts/pause.lua')");
    return true;
}

void TSwarm::Draw() {
    TRenderer* renderer = TRenderer::Instance();
    if (!renderer) return;
    TBegin2dGuard block(renderer->Begin2d());
    mField->Draw(TDrawSpec(TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0), -1);
    const TRect r = GetClientRect();
    const TColor red(1.0f, 0.0f, 0.0f, 1.0f);
    // Drawn after the field, so the frame, 2 units wide, covers birds that reach the edge.
    renderer->FillRect(TRect(r.left, r.top, r.left + 2, r.bottom), red, nullptr);
    renderer->FillRect(TRect(r.left, r.top, r.right, r.top + 2), red, nullptr);
    renderer->FillRect(TRect(r.right - 2, r.top, r.right, r.bottom), red, nullptr);
    renderer->FillRect(TRect(r.left, r.bottom - 2, r.right, r.bottom), red, nullptr);
}

}  // namespace Brassmoor
