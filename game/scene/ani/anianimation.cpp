/*
 * Turns a Lua data file into layers of timed keys and draws them at the animation's current time.
 * Load runs the file, whose key calls pass through SetKey; it asks KeyLayer for the layer of the
 * latest addLayer and counts new keys against the scene's bound. Load then smooths the movement
 * tracks, so the keys drawn are not just those the file wrote. From then on AdvanceTime moves the
 * shared time, and Draw, LayerPosition and LayerAlpha read the tracks at it.
 */
#include "game/scene/ani/anianimation.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <numeric>
#include <utility>

#include "core/base/debuglog.h"
#include "core/base/numbers.h"
#include "core/file/file.h"
#include "core/render/drawspec.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/script/datafilescript.h"
#include "core/script/luabind.h"
#include "game/scene/levelimages.h"

namespace Brassmoor {

using TS50::TColor;
using TS50::TString;
using TS50::TVec2;

AniAnimation::AniAnimation(const TString& path) {
    if (TS50::FileExistsCStr(path.CStr())) {
        Load(path);
    } else {
        // The scene asked for it by name: a missing file would otherwise show nothing without a word.
        TS50::DebugOut(TString::Format("AniAnimation: \"%s\" is missing; the animation is empty", path));
    }
}

// The load-wide state is reset first, because the Lua functions read it while the file runs.
// Layers already present are not cleared: the file's layers are appended to them.
void AniAnimation::Load(const TString& path) {
    mPath = path;
    mReportedKeyWithoutLayer = false;
    mBounds = SceneBounds(path);
    mLayerRefused = false;
    mKeyCount = 0;
    {
        TS50::TDataFileScript script;
        TS50::TLuaBindings bindings;
        bindings.Bind(script, "addLayer", this, &AniAnimation::LuaAddLayer);
        bindings.Bind(script, "addKeyImage", this, &AniAnimation::LuaAddKeyImage);
        bindings.Bind(script, "addFlag", this, &AniAnimation::LuaAddFlag);
        bindings.Bind(script, "addKeyPos", this, &AniAnimation::LuaAddKeyPos);
        bindings.Bind(script, "addKeyRot", this, &AniAnimation::LuaAddKeyRot);
        bindings.Bind(script, "addKeyScale", this, &AniAnimation::LuaAddKeyScale);
        bindings.Bind(script, "addKeyColor", this, &AniAnimation::LuaAddKeyColor);
        script.RunFile(path);
    }
    // The count starts from the raw keys of every layer, before any is smoothed, so that the first
    // layers cannot spend the room that later layers' own keys already take.
    std::size_t smoothed = 0;
    for (const AniLayer& layer : layers)
        smoothed += layer.posKeys.size() + layer.scaleKeys.size() + layer.rotKeys.size();
    for (AniLayer& layer : layers) Smooth(layer, smoothed);
}

// Runs up to subdiv passes over one layer, stopping early when the next could exceed the shared
// key limit. Three keys grow to 5, 9, 17 and so on, up to 513 after the 8 passes allowed. smoothed
// carries over between layers, so earlier layers have first call on the room.
void AniAnimation::Smooth(AniLayer& layer, std::size_t& smoothed) const {
    int passes = layer.subdiv;
    if (passes < 0 || passes > kMaxSubdiv) {
        passes = passes < 0 ? 0 : kMaxSubdiv;
        TS50::DebugOut(
            TString::Format("AniAnimation: \"%s\" layer \"%s\": subdiv %d is out of range 0..%d; %d passes made", mPath,
                            layer.name, layer.subdiv, kMaxSubdiv, passes));
    }
    for (int pass = 0; pass < passes; ++pass) {
        // A pass turns a track of n > 2 keys into up to 2n - 1.
        std::size_t added = 0;
        for (const std::size_t keys : {layer.posKeys.size(), layer.scaleKeys.size(), layer.rotKeys.size()})
            added += keys > 2 ? keys - 1 : 0;
        const std::size_t most = std::max({layer.posKeys.size(), layer.scaleKeys.size(), layer.rotKeys.size()});
        if (smoothed + added > kMaxSmoothedKeys) {
            TS50::DebugOut(TString::Format(
                "AniAnimation: \"%s\" layer \"%s\": smoothing stopped after %d of %d passes, at a track of %d keys",
                mPath, layer.name, pass, passes, static_cast<int>(most)));
            break;
        }
        // The true growth is measured, since a new key whose whole-number time falls on an
        // existing key replaces it: keys at 0 and 1 have no time between them.
        const std::size_t before = layer.posKeys.size() + layer.scaleKeys.size() + layer.rotKeys.size();
        if (layer.posKeys.size() > 2) SmoothVec2Keys(layer.posKeys);
        if (layer.scaleKeys.size() > 2) SmoothVec2Keys(layer.scaleKeys);
        if (layer.rotKeys.size() > 2) SmoothFloatKeys(layer.rotKeys);
        smoothed += layer.posKeys.size() + layer.scaleKeys.size() + layer.rotKeys.size() - before;
    }
}

int AniAnimation::AddLayer(const TString& name) {
    AniLayer layer;
    layer.name = name;
    layers.push_back(std::move(layer));
    // An index rather than a pointer, because a later push_back may move the layers in memory.
    mCurrentLayer = layers.size() - 1;
    return static_cast<int>(mCurrentLayer);
}

int AniAnimation::FindLayer(const TString& name) const {
    for (std::size_t i = 0; i < layers.size(); ++i) {
        if (layers[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

const AniLayer* AniAnimation::GetCurrentLayer() const { return layers.empty() ? nullptr : &layers[mCurrentLayer]; }

// The position is the track's own, without the set offset that Draw adds.
TVec2 AniAnimation::LayerPosition(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= layers.size()) return TVec2();
    const AniLayer& layer = layers[static_cast<std::size_t>(index)];
    return layer.EvalVec2Keys(time, layer.posKeys, TVec2());
}

float AniAnimation::LayerAlpha(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= layers.size()) return 1.0f;
    return layers[static_cast<std::size_t>(index)].EvalColor(time).a;
}

void AniAnimation::Draw(LevelImages& set) const {
    constexpr float kRadiansPerDegree = TS50::kPi / 180.0f;
    for (const AniLayer& layer : layers) {
        const TString picture = layer.EvalImage(time);
        if (picture == TString("none")) continue;
        const TVec2 position = TS50::Vec2Add(layer.EvalVec2Keys(time, layer.posKeys, TVec2()), set.offset);
        const TVec2 scale = layer.EvalVec2Keys(time, layer.scaleKeys, TVec2(1.0f, 1.0f));
        const float degrees = layer.EvalFloatKeys(time, layer.rotKeys, 0.0f);
        TS50::TDrawSpec spec(position, 1.0f, 1.0f, 0);
        spec.transform.Scale(scale.x, scale.y);
        spec.transform.Rotate(degrees * kRadiansPerDegree);
        spec.blendMode = layer.blend == 1 ? TS50::kBlendAdditiveAlpha : TS50::kBlendNormal;
        const TColor colour = layer.EvalColor(time);
        // Opacity goes only through spec.alpha; the colour's own alpha is passed as 0.
        spec.color = TColor(colour.r, colour.g, colour.b, 0.0f);
        spec.alpha = colour.a;
        if (std::shared_ptr<TS50::TTexture> texture = set.GetPicture(picture)) texture->Draw(spec);
    }
}

void AniAnimation::AdvanceTime(std::int64_t ms) {
    std::int64_t t = static_cast<std::int64_t>(time) + ms;
    if (t > INT_MAX) t = FoldedTime(t);
    time = static_cast<int>(std::max<std::int64_t>(t, INT_MIN));
}

// Example: looping lengths 1000 and 1500 give a period of 3000. A t of 2147483657, 10 past the
// largest int, goes back by one period to 2147480657, where both loops stand at the same
// remainder.
std::int64_t AniAnimation::FoldedTime(std::int64_t t) const {
    std::int64_t period = 1;
    std::int64_t settled = 0;  // every layer that does not loop shows its last keys from here on
    for (const AniLayer& layer : layers) {
        if (!layer.loop) {
            settled = std::max<std::int64_t>(settled, layer.length);
        } else if (layer.length > 0) {
            // Least common multiple, dividing before multiplying: both factors fit an int, so the
            // product fits 64 bits.
            period = period / std::gcd<std::int64_t>(period, layer.length) * layer.length;
            if (period > INT_MAX) return INT_MAX;
        }
    }
    // The folded time can be as low as the largest int - period + 1, and must not fall before
    // settled, or a layer that does not loop would move again. With no looping layer the period is
    // 1 and the result is the largest int.
    if (settled + period - 1 > INT_MAX) return INT_MAX;
    // The latest time at or below the largest int that the loops cannot tell from t.
    return t - (t - INT_MAX + period - 1) / period * period;
}

AniLayer* AniAnimation::KeyLayer(const char* function) {
    if (mLayerRefused) return nullptr;
    if (layers.empty()) {
        if (!mReportedKeyWithoutLayer) {
            TS50::DebugOut(
                TString::Format("AniAnimation: \"%s\": %s before the first addLayer; keys without a layer are dropped",
                                mPath, function));
            mReportedKeyWithoutLayer = true;
        }
        return nullptr;
    }
    return &layers[mCurrentLayer];
}

template <class Value>
void AniAnimation::SetKey(const char* function, std::map<int, Value> AniLayer::*track, int keyTime, Value value) {
    AniLayer* layer = KeyLayer(function);
    if (!layer) return;
    std::map<int, Value>& keys = layer->*track;
    const auto found = keys.find(keyTime);
    // Replacing a key costs no room, so it still works when the bound is reached.
    if (found != keys.end()) {
        found->second = std::move(value);
    } else if (mBounds.Room(SceneAdd::kAnimationKeys, mKeyCount)) {
        ++mKeyCount;
        keys.emplace(keyTime, std::move(value));
    } else {
        // A refused key must not stretch the length, which sets where a loop wraps.
        return;
    }
    layer->length = std::max(layer->length, keyTime);
}

void AniAnimation::LuaAddLayer(TString name, bool loop, int blend) {
    // The keys after a layer refused belong to it, and are dropped with it.
    if (mLayerRefused || !mBounds.Room(SceneAdd::kAnimationLayers, layers.size())) {
        // Stays set until the next Load, so one refused layer also refuses the later ones.
        mLayerRefused = true;
        return;
    }
    AniLayer& layer = layers[static_cast<std::size_t>(AddLayer(name))];
    layer.loop = loop;
    layer.blend = blend;
}

void AniAnimation::LuaAddFlag(TString flag, int value) {
    if (flag != TString("subdiv")) return;
    // The value is stored as given; Smooth brings it into 0 to kMaxSubdiv. Flags do not count as
    // keys.
    if (AniLayer* layer = KeyLayer("addFlag")) layer->subdiv = value;
}

void AniAnimation::LuaAddKeyImage(int keyTime, TString picture) {
    SetKey("addKeyImage", &AniLayer::imageKeys, keyTime, std::move(picture));
}

void AniAnimation::LuaAddKeyPos(int keyTime, float x, float y) {
    SetKey("addKeyPos", &AniLayer::posKeys, keyTime, TVec2(x, y));
}

void AniAnimation::LuaAddKeyRot(int keyTime, float degrees) {
    SetKey("addKeyRot", &AniLayer::rotKeys, keyTime, degrees);
}

void AniAnimation::LuaAddKeyScale(int keyTime, float sx, float sy) {
    SetKey("addKeyScale", &AniLayer::scaleKeys, keyTime, TVec2(sx, sy));
}

void AniAnimation::LuaAddKeyColor(int keyTime, float r, float g, float b, float a) {
    SetKey("addKeyColor", &AniLayer::colourKeys, keyTime, TColor(r, g, b, a));
}

}  // namespace Brassmoor
