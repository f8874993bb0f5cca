#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/vec.h"

namespace TS50 {
class TPrefsDB;
class TTexture;
}  // namespace TS50

namespace Brassmoor {

class AniAnimation;
class LevelImages;
class TFxSprite;

// The hint system of a scene. Flyers wander over the scene; a click on one catches it and it spirals into the
// meter in the top right corner, which holds up to kMaxCount hints. Showing a hint sends a red marker from the
// meter to a point, which it circles until the hint ends. The meter count is the current player's "gameTips",
// stored on every change without a commit (the game window commits on its own schedule).
//
// Below full the meter's fill stops a quarter of the picture short of its top, so that a full meter (which the
// game window marks with its hint button) is told from a nearly full one at a glance. The first flyer a player
// ever brings in shows the card "qen/tipcard", which says what the meter is for, once ("tipCardShown" is stored);
// a click on a meter that is not full shows "qen/tipnotfull" for a while.
//
// Every scene logic owns one; its owner calls Update on each 20 ms logic tick and Draw inside its 2D block. The
// owner also ends a hint on a click in the scene (EndTip) before offering the click to OnClick. Positions are in
// the 1024 x 768 game screen. Random choices come from the engine's one generator. Main thread only.
class LevelTips {
public:
    static constexpr int kMaxCount = 30;

    struct TipFlyer {
        TS50::TVec2 base;    // wander origin: home while wandering, the meter point once caught
        TS50::TVec2 offset;  // the flyer is at base + offset
        TS50::TVec2 target;  // wander target relative to base
        TS50::TVec2 home;    // a caught flyer's replacement wanders here
        float radius = 0.0f;
        float targetRadius = 0.0f;  // radius for new wander targets; 1 once caught
        float timer = 100.0f;       // wander phase: a new target at 100, moving below 80, hovering between
        float speed = 0.0f;         // pixels per tick
        bool caught = false;
        int frame = 0;  // animation phase 0..299: the first half draws "fly", the second "fly2"
    };

    // Reads the current player's "gameTips" (clamped to 0..kMaxCount) from prefs, which outlive the hint system,
    // loads the creature animations of "levels/tips", the meter pictures "qen/tip" and "qen/tipglass", and the
    // effects "fx/helpfx.lua", "fx/helpfull.lua" and "fx/tipfx.lua". Missing files leave their part undrawn.
    explicit LevelTips(TS50::TPrefsDB& prefs);
    ~LevelTips();
    LevelTips(const LevelTips&) = delete;
    LevelTips& operator=(const LevelTips&) = delete;

    // A flyer wandering around home within radius; it enters from a random screen edge. A home or radius that is
    // not a finite number adds nothing (logged).
    void AddFlyer(const TS50::TVec2& home, float radius);
    // One logic tick: flyers move, caught ones that reach the meter add a hint and are replaced, the marker moves.
    void Update();
    // Flyers, meter, effects, marker and glass.
    void Draw();
    // True when the click (game screen point {x, y}) is within 10 pixels of a flyer or on a meter that is not full;
    // the click is then consumed. With a full meter the flyer is not caught and only wanders elsewhere. Any click
    // puts the first card away.
    bool OnClick(const int point[2]);
    // The meter's visible rows of a picture h rows high at that count.
    static std::uint32_t MeterRows(std::uint32_t h, int count);
    // Sends the marker from the meter to circle target.
    void ShowTip(const TS50::TVec2& target);
    // Ends a hint being shown: the marker flies home.
    void EndTip();
    // Stores count (clamped to 0..kMaxCount) and rebuilds the visible part of the meter, a render target. Called
    // while a frame is being drawn, the meter gets its pixels on the next Update and is not drawn until then.
    void RefreshMeter();
    // Moves the marker one step.
    void UpdateTipMarker();
    // Takes the count stored since this hint system read it (by the scene that slid out, or by a puzzle's own
    // scene) and rebuilds the meter when it moved.
    void ReadStoredCount();

    TS50::TVec2 screenOffset;               // added to every flyer when drawn; the scene's offset while it slides
    std::shared_ptr<TFxSprite> helpFx;      // follows the marker; "gActive" 1 while a hint is shown
    std::shared_ptr<TFxSprite> helpFullFx;  // at the meter; "gActive" 10 when the meter fills
    std::shared_ptr<TFxSprite> tipFx;       // started when a hint is shown
    TS50::TVec2 tipTarget{400.0f, 300.0f};
    TS50::TVec2 tipPos{980.0f, 40.0f};  // the marker's true position while a hint is shown
    float orbitRadius = 80.0f;
    bool showing = false;
    std::vector<TipFlyer> flyers;  // in creation order
    std::unique_ptr<LevelImages> tipsImages;
    AniAnimation* flyAnim = nullptr;  // owned by tipsImages
    AniAnimation* fly2Anim = nullptr;
    AniAnimation* flyRedAnim = nullptr;
    TS50::TVec2 markerPos{983.5f, 55.5f};            // where the marker is drawn, kept inside the screen
    std::shared_ptr<TS50::TTexture> tipTexture;      // the full meter
    std::shared_ptr<TS50::TTexture> glassTexture;    // drawn over the meter
    std::shared_ptr<TS50::TTexture> meterTexture;    // the visible bottom part of the meter; empty when not made
    std::shared_ptr<TS50::TTexture> cardTexture;     // says what the flyers and the meter are for
    std::shared_ptr<TS50::TTexture> notFullTexture;  // answers a click on a meter that is not full
    int count = 0;                                   // hints in the meter
    int cardTicks = 0;                               // the first card shows while above 0
    int notFullTicks = 0;                            // the answer to a click on the meter shows while above 0

private:
    // The current player's stored count, kept within the meter.
    int StoredCount() const;
    // Draws the bottom of the meter picture into meterTexture; false when the renderer cannot take it now.
    bool FillMeter();

    TS50::TPrefsDB& mPrefs;
    bool mMeterPending = false;  // meterTexture still waits for its rows
};

}  // namespace Brassmoor
