/*
 * Runs the hint meter of a scene: flyers wander over the picture, a click sends one to the meter,
 * and its landing adds to the player's stored hint count. Update moves the flyers, counts the
 * messages down, steers the marker and retries a meter picture that could not be painted yet; Draw
 * shows the result. Other hint systems may change the stored count, so a landing reads it again
 * first, and RefreshMeter then writes it back and rebuilds the picture. ShowTip sends the marker
 * circling around a target until EndTip lets it fly home.
 */
#include "game/scene/leveltips.h"

#include <algorithm>
#include <cmath>

#include "core/base/debuglog.h"
#include "core/base/mat.h"
#include "core/base/numbers.h"
#include "core/base/random.h"
#include "core/base/rect.h"
#include "core/prefs/prefsdb.h"
#include "core/render/drawspec.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "game/effects/fxsprite.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/levelimages.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::TString;
using TS50::TTexture;
using TS50::TVec2;

namespace {

constexpr const char* kCountKey = "gameTips";
constexpr const char* kCardKey = "tipCardShown";
const TVec2 kCardCentre(836.0f, 140.0f);     // the first card, under the meter's left
const TVec2 kNotFullCentre(846.0f, 110.0f);  // the answer to a click on a meter that is not full
constexpr int kCardTicks = 500;
constexpr int kNotFullTicks = 100;
const TVec2 kMeterPoint(990.0f, 30.0f);    // where caught flyers fly to
const TVec2 kMeterCentre(983.5f, 40.5f);   // the full meter picture, the glass and the full-meter effect
const TVec2 kMarkerHome(983.5f, 55.5f);    // the marker's place while no hint is shown
const TVec2 kMarkerStart(980.0f, 40.0f);   // where a shown hint's marker sets off
const TVec2 kOffScreen(-100.0f, -100.0f);  // the marker effect while no hint is shown
// Squared distances: 100 means a click within 10 units of a flyer, 420 an arrival about 20.5 units
// from the meter point.
constexpr float kCatchDistanceSquared = 100.0f;
constexpr float kArrivedSquared = 420.0f;
// A flyer's timer gains 0.5 a tick, so the rest from 80 to 100 lasts 40 ticks.
constexpr float kWanderNewTarget = 100.0f;
constexpr float kWanderRest = 80.0f;
constexpr float kMarkerStep = 5.0f;
constexpr int kFlyerFrames = 300;
constexpr std::int32_t kEffectLayer = 1;

TVec2 operator+(TVec2 a, const TVec2& b) { return a += b; }
TVec2 operator-(TVec2 a, const TVec2& b) { return a -= b; }
TVec2 operator*(TVec2 a, float f) { return a *= f; }

TVec2 Normalised(TVec2 v) {
    v.Normalize();
    return v;
}

TVec2 Rotated(const TVec2& v, float radians) {
    TS50::TMat3 m;
    m.Rotate(radians);
    return TS50::Vec2TransformPoint(v, m);
}

float Random(int below) { return static_cast<float>(TS50::rand() % below); }

// Writes just the translation row, so the sprite's rotation and scale survive a move.
void Place(TFxSprite& sprite, const TVec2& at) { sprite.spec.transform.m[2] = TS50::TVec3(at.x, at.y, 1.0f); }

std::shared_ptr<TTexture> LoadPicture(const TString& name) {
    std::shared_ptr<TTexture> texture = TTexture::Get(name);
    if (!texture) TS50::DebugOut(TString::Format("LevelTips: picture %s not found; it is not drawn", name));
    return texture;
}

}  // namespace

LevelTips::LevelTips(TS50::TPrefsDB& prefs) : mPrefs(prefs) {
    tipsImages = std::make_unique<LevelImages>("levels/tips");
    flyAnim = tipsImages->LoadAnimation("fly");
    fly2Anim = tipsImages->LoadAnimation("fly2");
    flyRedAnim = tipsImages->LoadAnimation("flyred");
    for (AniAnimation* animation : {flyAnim, fly2Anim, flyRedAnim}) {
        animation->time = 0;
        animation->playing = true;
    }

    // Read before RefreshMeter, which writes this field back to the player's values and would
    // otherwise overwrite the saved count.
    count = StoredCount();
    tipTexture = LoadPicture("qen/tip");
    glassTexture = LoadPicture("qen/tipglass");
    cardTexture = LoadPicture("qen/tipcard");
    notFullTexture = LoadPicture("qen/tipnotfull");
    RefreshMeter();

    helpFx = CreateFxSprite(kEffectLayer, "fx/helpfx.lua");
    helpFullFx = CreateFxSprite(kEffectLayer, "fx/helpfull.lua");
    tipFx = CreateFxSprite(kEffectLayer, "fx/tipfx.lua");
    helpFx->SetActive(0.0);
    helpFullFx->SetActive(0.0);
    Place(*helpFullFx, kMeterCentre);
}

LevelTips::~LevelTips() = default;

void LevelTips::AddFlyer(const TVec2& home, float radius) {
    // Scene scripts pass these; a flyer at no number would never be seen or caught.
    if (!std::isfinite(home.x) || !std::isfinite(home.y) || !std::isfinite(radius)) {
        TS50::DebugOut(
            TString::Format("LevelTips: flyer at (%f, %f) radius %f not added: not a number", home.x, home.y, radius));
        return;
    }
    // Picks the screen edge the flyer enters from. Offsets are relative to home, so subtracting
    // home puts the start 20 units outside the 1024 by 768 picture: with home.x at 300, side 2
    // gives 744, which is drawn at 1044.
    const int side = TS50::rand() % 4;
    const float r = Random(400) - 200.0f;
    TipFlyer flyer;
    switch (side) {
        case 0:
            flyer.offset = TVec2(-home.x - 20.0f, r);
            break;
        case 1:
            flyer.offset = TVec2(r, -home.y - 20.0f);
            break;
        case 2:
            flyer.offset = TVec2(1044.0f - home.x, r);
            break;
        default:
            flyer.offset = TVec2(r, 788.0f - home.y);
            break;
    }
    flyer.base = home;
    // A catch overwrites base and targetRadius; home and radius keep the first values for the
    // replacement flyer.
    flyer.home = home;
    flyer.radius = radius;
    flyer.targetRadius = radius;
    flyers.push_back(flyer);
}

void LevelTips::Update() {
    // A caught flyer is replaced at the end of the list, so walk by index: the replacement moves first next tick.
    const std::size_t existing = flyers.size();
    std::size_t i = 0;
    for (std::size_t visited = 0; visited < existing; ++visited) {
        TipFlyer& flyer = flyers[i];
        if (++flyer.frame >= kFlyerFrames) flyer.frame -= kFlyerFrames;
        flyer.timer += 0.5f;

        if (flyer.caught) {
            const TVec2 v = -flyer.offset;
            // Adds a step of 10 turned by a tenth of a degree per unit of distance: 30 degrees at
            // 300 units, almost none near the meter. The path therefore curves at first and
            // straightens as it closes in.
            const TVec2 w = Normalised(Rotated(v, v.Length() / 10.0f * TS50::kPi / 180.0f)) * 10.0f;
            flyer.offset += Normalised(v) * flyer.speed + w;
            // Speed 10 plus the turned step of 10 moves a flyer 20 units at most, so it cannot
            // jump across the arrival circle, which is about 41 wide.
            if (flyer.offset.LengthSquared() < kArrivedSquared) {
                // Another hint system may have stored hints since (a scene sliding in and out, a peep view's scene
                // while its puzzle is open): the catch adds to what is stored, not to an older copy.
                count = StoredCount();
                // Ends at 2 when this catch fills the meter and at 1 otherwise, also when the
                // meter was full before the flyer landed; the number picks the sound.
                int added = 0;
                if (count < kMaxCount) {
                    ++count;
                    added = 1;
                }
                if (count == kMaxCount) {
                    helpFullFx->SetActive(10.0);
                    ++added;
                }
                if (added == 1) PlayGameSound("sfxHelpAdd");
                if (added == 2) PlayGameSound("sfxHelpReady");
                // The stored mark limits the card to the player's first landing.
                if (added > 0 && mPrefs.GetInt(kCardKey, 0, TS50::TPrefsDB::kCurrentUser) == 0) {
                    mPrefs.SetInt(kCardKey, 1, TS50::TPrefsDB::kCurrentUser, false);
                    cardTicks = kCardTicks;
                }
                RefreshMeter();
                // Copied out because erase ends the life of what the flyer reference names.
                const TVec2 home = flyer.home;
                const float radius = flyer.radius;
                flyers.erase(flyers.begin() + static_cast<std::ptrdiff_t>(i));
                AddFlyer(home, radius);
                // Leaves i alone, since the next flyer has moved into this slot. With three flyers
                // and the second landing, i stays 1 for the old third one, and the replacement at
                // index 2 waits a tick.
                continue;
            }
        } else if (flyer.timer >= kWanderNewTarget) {
            flyer.timer = Random(60);
            // Each coordinate falls between -targetRadius and just under +targetRadius, so targets
            // fill a square around base, not a circle. The speed below ranges from 1 to just under
            // 6.
            const float x = Random(1000) * flyer.targetRadius / 500.0f - flyer.targetRadius;
            const float y = Random(1000) * flyer.targetRadius / 500.0f - flyer.targetRadius;
            flyer.target = TVec2(x, y);
            flyer.speed = Random(1000) / 200.0f + 1.0f;
        } else if (flyer.timer < kWanderRest) {
            TVec2 d = flyer.target - flyer.offset;
            // Closer than one full step counts as arrived: the timer skips ahead to the rest.
            if (d.LengthSquared() < flyer.speed * flyer.speed) flyer.timer = kWanderRest;
            // The outward push of 0.7 bends the path away from base, so a flyer rarely heads
            // straight for its target.
            d = Normalised(d) + Normalised(flyer.offset) * 0.7f;
            flyer.offset += d * flyer.speed;
        }
        ++i;
    }
    if (cardTicks > 0) --cardTicks;
    if (notFullTicks > 0) --notFullTicks;
    UpdateTipMarker();
    tipsImages->Update();
    if (mMeterPending) mMeterPending = !FillMeter();
}

void LevelTips::Draw() {
    for (const TipFlyer& flyer : flyers) {
        // The flyers share the animations, so the offset is set anew before each draw.
        // screenOffset shifts the flyers alone; meter, marker and messages keep fixed places.
        tipsImages->offset = screenOffset + flyer.base + flyer.offset;
        (flyer.frame < kFlyerFrames / 2 ? flyAnim : fly2Anim)->Draw(*tipsImages);
    }
    if (meterTexture && !mMeterPending) {
        // Lines the shorter meter up with the bottom of the full picture. With heights 80 and 60
        // the centre is 50.5, and both end at 80.5. A meter texture exists only when tipTexture
        // was loaded, so no test is needed here.
        const float y = static_cast<float>(tipTexture->GetHeight()) / 2.0f + kMeterCentre.y -
                        static_cast<float>(meterTexture->GetHeight()) / 2.0f;
        meterTexture->DrawSprite(kMeterCentre.x, y, 1.0f, 1.0f, 0.0f, 0);
    }
    if (TS50::GetRendererData()) {
        for (const std::shared_ptr<TFxSprite>& fx : {helpFx, helpFullFx, tipFx})
            fx->Draw(TS50::TDrawSpec(TVec2(), 1.0f, 1.0f, 0), -1);
    }
    tipsImages->offset = markerPos;
    flyRedAnim->Draw(*tipsImages);
    if (glassTexture) glassTexture->DrawSprite(kMeterCentre.x, kMeterCentre.y, 1.0f, 1.0f, 0.0f, 0);
    if (notFullTicks > 0 && notFullTexture)
        notFullTexture->DrawSprite(kNotFullCentre.x, kNotFullCentre.y, 1.0f, 1.0f, 0.0f, 0);
    if (cardTicks > 0 && cardTexture) cardTexture->DrawSprite(kCardCentre.x, kCardCentre.y, 1.0f, 1.0f, 0.0f, 0);
}

bool LevelTips::OnClick(const int point[2]) {
    const TVec2 at(static_cast<float>(point[0]), static_cast<float>(point[1]));
    // Any click puts the card away, even one that hits nothing here.
    cardTicks = 0;
    const auto hit = std::find_if(flyers.begin(), flyers.end(), [&](const TipFlyer& flyer) {
        return (flyer.base + flyer.offset - at).LengthSquared() <= kCatchDistanceSquared;
    });
    if (hit == flyers.end()) {
        // A full meter carries the game window's hint button, which takes the click before the scene.
        if (count >= kMaxCount || !tipTexture) return false;
        const float w = static_cast<float>(tipTexture->GetWidth()), h = static_cast<float>(tipTexture->GetHeight());
        if (std::abs(at.x - kMeterCentre.x) > w / 2.0f || std::abs(at.y - kMeterCentre.y) > h / 2.0f) return false;
        notFullTicks = kNotFullTicks;
        return true;
    }
    // A full meter takes no more: a timer of 150 is past the new-target mark, so the flyer picks
    // another target on the next tick, and the click is still used up.
    if (count >= kMaxCount) {
        hit->timer = 150.0f;
        return true;
    }
    // Moves the origin to the meter without a visible jump: base plus offset stays the same point,
    // and shrinking the offset to zero now leads to the meter.
    hit->offset = hit->base + hit->offset - kMeterPoint;
    hit->base = kMeterPoint;
    hit->target = TVec2();
    hit->targetRadius = 1.0f;
    hit->timer = 0.0f;
    hit->speed = 10.0f;
    hit->caught = true;
    PlayGameSound("sfxHelpClick");
    return true;
}

void LevelTips::ShowTip(const TVec2& target) {
    tipPos = kMarkerStart;
    tipTarget = target;
    showing = true;
    // Places the effect at the marker before it is switched on below.
    UpdateTipMarker();
    helpFx->SetActive(1.0);
    tipFx->SetActive(1.0);
}

void LevelTips::EndTip() {
    helpFx->SetActive(0.0);
    showing = false;
}

void LevelTips::UpdateTipMarker() {
    if (showing) {
        TVec2 d = tipTarget - tipPos;
        // The sideways pull keeps the full distance, while the inward pull is only what exceeds
        // orbitRadius. At 200 units with a radius of 50 it is 200 against 150, a slanting
        // approach; as the excess shrinks, the marker circles.
        const TVec2 p = Rotated(d, -TS50::kPi / 2.0f);
        const float e = d.Length() - orbitRadius;
        if (e > 0.0f) d = Normalised(d) * e;
        tipPos += Normalised(p + d) * kMarkerStep;
        // Only the shown position is held 20 units inside the screen; tipPos runs on freely, so
        // circling a target near an edge is not disturbed.
        markerPos = TVec2(std::clamp(tipPos.x, 20.0f, 1004.0f), std::clamp(tipPos.y, 20.0f, 748.0f));
        Place(*helpFx, markerPos);
        return;
    }
    const TVec2 d = kMarkerHome - markerPos;
    // Beyond 100 units the marker flies home at 20 a tick plus 2% of the distance sideways, which
    // makes an arc: 10 sideways at 500 units. Nearer, it covers a tenth of the remaining way each
    // tick.
    if (d.LengthSquared() > 10000.0f) {
        const TVec2 q = Rotated(d, d.y < -100.0f ? -TS50::kPi / 2.0f : TS50::kPi / 2.0f);
        markerPos += Normalised(d) * 20.0f + q * 0.02f;
    } else {
        markerPos = markerPos * 0.9f + kMarkerHome * 0.1f;
    }
    Place(*helpFx, kOffScreen);
}

int LevelTips::StoredCount() const {
    return std::clamp(mPrefs.GetInt(kCountKey, 0, TS50::TPrefsDB::kCurrentUser), 0, kMaxCount);
}

void LevelTips::ReadStoredCount() {
    const int stored = StoredCount();
    // Skips rebuilding the meter texture when nothing changed.
    if (stored == count) return;
    count = stored;
    RefreshMeter();
}

std::uint32_t LevelTips::MeterRows(std::uint32_t h, int count) {
    if (count >= kMaxCount) return h;
    // Multiplies before dividing to keep the whole-number result exact to a row. One hint short of
    // full shows three quarters, 60 rows of 80, so the last hint makes a visible jump.
    return h * 3u * static_cast<std::uint32_t>(std::max(count, 0) + 2) / (4u * (kMaxCount + 1));
}

void LevelTips::RefreshMeter() {
    // A stored count past the meter would make it taller than its picture.
    count = std::clamp(count, 0, kMaxCount);
    mPrefs.SetInt(kCountKey, count, TS50::TPrefsDB::kCurrentUser, false);
    meterTexture.reset();
    mMeterPending = false;
    if (!tipTexture) return;
    const std::uint32_t h = tipTexture->GetHeight();
    const std::uint32_t w = tipTexture->GetWidth();
    const std::uint32_t visible = MeterRows(h, count);
    if (w == 0 || visible == 0) return;
    meterTexture = TTexture::Create(w, visible, true, 1);
    // Pending is set only once both textures exist, which FillMeter relies on when Update calls it
    // again.
    if (meterTexture) mMeterPending = !FillMeter();
}

// Pixels copied into a render target are not written back to it, so the bottom rows of the picture are drawn
// into the meter instead, alpha and all. A frame in progress holds the renderer; the next tick tries again.
bool LevelTips::FillMeter() {
    if (!TS50::GetRendererData()) return false;
    TS50::TRenderer* renderer = TS50::TRenderer::Instance();
    if (renderer->IsDrawing() || !renderer->BeginRenderTarget(meterTexture)) return false;
    const std::shared_ptr<TS50::T2dEffect> effect = renderer->Get2dEffect();
    const int blendMode = effect ? effect->GetBlendMode() : TS50::kBlendNormal;
    const bool drawn = renderer->Begin2d();
    if (drawn) {
        const float w = static_cast<float>(tipTexture->GetWidth());
        const float h = static_cast<float>(tipTexture->GetHeight());
        const float visible = static_cast<float>(meterTexture->GetHeight());
        // Centres the picture so that its bottom meets the target's bottom: for heights 80 and 60
        // the centre is at 20, and the top 20 rows fall outside.
        TS50::TDrawSpec spec(TVec2(w / 2.0f, visible - h / 2.0f), 1.0f, 1.0f, 0);
        spec.blendMode = TS50::kBlendCopy;
        tipTexture->Draw(spec);
        renderer->End2d();
    }
    renderer->EndRenderTarget();
    // Puts back the mode found on entry, so the copy mode does not leak into later drawing.
    if (effect) effect->SetBlendMode(blendMode);
    return drawn;
}

}  // namespace Brassmoor
