#include "game/scene/ani/anilayer.h"

#include <climits>
#include <cstdint>
#include <iterator>
#include <vector>

namespace Brassmoor {

using TS50::TColor;
using TS50::TString;
using TS50::TVec2;

namespace {

// The float components of the track values, so that one interpolation and one subdivision serve every track.
constexpr int ComponentCount(float) { return 1; }
constexpr int ComponentCount(const TVec2&) { return 2; }
constexpr int ComponentCount(const TColor&) { return 4; }

float& Component(float& v, int) { return v; }
float& Component(TVec2& v, int i) { return v[i]; }
float& Component(TColor& c, int i) {
    static constexpr float TColor::*kMembers[4] = {&TColor::r, &TColor::g, &TColor::b, &TColor::a};
    return c.*kMembers[i];
}

template <class V>
float Get(const V& v, int i) {
    return Component(const_cast<V&>(v), i);
}

using TTimeSpan = std::int64_t;  // differences and sums of key times need more than an int

int ClampToInt(TTimeSpan t) { return t < INT_MIN ? INT_MIN : t > INT_MAX ? INT_MAX : static_cast<int>(t); }

template <class V>
V EvalKeys(const std::map<int, V>& track, int t, const V& fallback) {
    if (track.empty() || t < track.begin()->first) return fallback;
    const auto after = track.upper_bound(t);
    const auto at = std::prev(after);
    if (at->first == t || after == track.end()) return at->second;
    // Times are unique keys of the map, so the span between two neighbours is never 0.
    const float span = static_cast<float>(static_cast<TTimeSpan>(after->first) - at->first);
    const float along = static_cast<float>(static_cast<TTimeSpan>(t) - at->first);
    V value = at->second;
    for (int i = 0; i < ComponentCount(value); ++i) {
        const float from = Get(at->second, i);
        Component(value, i) = from + ((Get(after->second, i) - from) / span) * along;
    }
    return value;
}

template <class V>
using TKey = std::pair<int, V>;

// The new key between b and c, from their outer neighbours a and d.
template <class V>
TKey<V> SubdivisionKey(const TKey<V>& a, const TKey<V>& b, const TKey<V>& c, const TKey<V>& d) {
    const TTimeSpan time = (9 * static_cast<TTimeSpan>(b.first) + 9 * static_cast<TTimeSpan>(c.first) - a.first -
                            static_cast<TTimeSpan>(d.first)) /
                           16;
    V value = b.second;
    for (int i = 0; i < ComponentCount(value); ++i) {
        Component(value, i) = (9 * Get(b.second, i) + 9 * Get(c.second, i) - Get(a.second, i) - Get(d.second, i)) / 16;
    }
    return {ClampToInt(time), value};
}

template <class V>
void SmoothKeys(std::map<int, V>& track) {
    if (track.size() <= 2) return;
    const std::vector<TKey<V>> keys(track.begin(), track.end());
    const std::size_t last = keys.size() - 1;
    // The end keys stand in for the missing outer neighbours.
    const auto between = [&](std::size_t i) {
        return SubdivisionKey(keys[i == 0 ? 0 : i - 1], keys[i], keys[i + 1], keys[i + 1 == last ? last : i + 2]);
    };
    // The first pair, the last pair, then the inner pairs: a later new key of the same time wins.
    std::map<int, V> added;
    const auto add = [&](const TKey<V>& key) { added[key.first] = key.second; };
    add(between(0));
    add(between(last - 1));
    for (std::size_t i = 1; i + 1 < last; ++i) add(between(i));
    for (const auto& key : added) track[key.first] = key.second;
}

}  // namespace

int AniLayer::TrackTime(int t) const {
    if (!loop) return t;
    return length == 0 ? 0 : t % length;
}

TString AniLayer::EvalImage(int t) const {
    t = TrackTime(t);
    if (imageKeys.empty() || t < imageKeys.begin()->first) return "none";
    return std::prev(imageKeys.upper_bound(t))->second;
}

float AniLayer::EvalFloatKeys(int t, const std::map<int, float>& track, float fallback) const {
    return EvalKeys(track, TrackTime(t), fallback);
}

TVec2 AniLayer::EvalVec2Keys(int t, const std::map<int, TVec2>& track, const TVec2& fallback) const {
    return EvalKeys(track, TrackTime(t), fallback);
}

TColor AniLayer::EvalColor(int t) const { return EvalKeys(colourKeys, TrackTime(t), TColor(1.0f, 1.0f, 1.0f, 1.0f)); }

void SmoothVec2Keys(std::map<int, TVec2>& track) { SmoothKeys(track); }

void SmoothFloatKeys(std::map<int, float>& track) { SmoothKeys(track); }

}  // namespace Brassmoor
