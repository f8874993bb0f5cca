#pragma once

#include <map>

#include "core/base/color.h"
#include "core/base/tstring.h"
#include "core/base/vec.h"

namespace Brassmoor {

// One layer of an ".ani" animation: one picture at a time, moved, turned, scaled and tinted along key tracks. A
// track maps a time in milliseconds to a value, at most one key per time. Reading a track before its first key
// (or an empty one) gives the track's default: "none", rotation 0, position (0, 0), scale (1, 1), white.
struct AniLayer {
    TS50::TString name;
    bool loop = false;  // times are read modulo length
    int subdiv = 0;     // smoothing passes made after loading
    int blend = 0;      // 1 draws additively, anything else with normal alpha blending
    int length = 0;     // greatest key time of any track, 0 when none

    std::map<int, TS50::TString> imageKeys;  // picture shown from that time on; "none" shows nothing
    std::map<int, float> rotKeys;            // degrees
    std::map<int, TS50::TVec2> posKeys;      // the picture's centre in picture-set coordinates
    std::map<int, TS50::TVec2> scaleKeys;
    std::map<int, TS50::TColor> colourKeys;

    // The picture at t: the last key at or before t (a step; the last picture stays).
    TS50::TString EvalImage(int t) const;
    // A number or vector track at t: a key's own value at its time, linear between keys, the last value after
    // the last key.
    float EvalFloatKeys(int t, const std::map<int, float>& track, float fallback) const;
    TS50::TVec2 EvalVec2Keys(int t, const std::map<int, TS50::TVec2>& track, const TS50::TVec2& fallback) const;
    // The colour track at t, read as the number tracks are.
    TS50::TColor EvalColor(int t) const;

    // t as the tracks are read at it: on a looping layer the remainder of t / length (with t's sign), 0 when the
    // layer has no length.
    int TrackTime(int t) const;
};

// One smoothing pass (four-point subdivision) over a track of more than 2 keys: one new key between every two
// neighbours, the old keys kept; a new key at an old key's time replaces its value. Tracks of 2 keys or fewer are
// left as they are.
void SmoothVec2Keys(std::map<int, TS50::TVec2>& track);
void SmoothFloatKeys(std::map<int, float>& track);

}  // namespace Brassmoor
