#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/data/scenebounds.h"
#include "game/scene/ani/anilayer.h"

namespace Brassmoor {

class LevelImages;

// A layered key-frame animation from an ".ani" file of a scene or minigame folder. The file is a Lua chunk run
// in a data-file state (no standard library, a budget of instructions and memory) whose only functions are the
// loader's: addLayer (name, loop, blend), addFlag (flag, value; only "subdiv" means something), and addKeyImage,
// addKeyPos, addKeyRot, addKeyScale and addKeyColor (time in milliseconds, then the values). Each key goes to the
// layer of the last addLayer, replaces a key of the same time and stretches the layer's length to its time.
// Missing numbers read 0, a missing flag false, a missing name the empty text. A file holds at most the scene's
// bounds of layers and of keys (scenebounds.h): the calls past them do nothing, the first logged, and the keys of
// a layer past its bound go with it. Owned by whoever loaded it.
class AniAnimation {
public:
    // A layer's smoothing passes stop at this many: each pass can nearly double a track, so a corrupt count would
    // otherwise never finish.
    static constexpr int kMaxSubdiv = 8;
    // Nor does a pass start on a layer that it could take past this many keys in the animation's smoothed tracks
    // (position, scale and rotation of every layer).
    static constexpr std::size_t kMaxSmoothedKeys = std::size_t{1} << 16;

    // An empty animation (no layers), logged, when the file does not exist.
    explicit AniAnimation(const TS50::TString& path);
    AniAnimation(const AniAnimation&) = delete;
    AniAnimation& operator=(const AniAnimation&) = delete;

    // Runs the file, adding its layers and keys, then smooths every layer subdiv times (position, then scale,
    // then rotation, each when it has more than 2 keys). A Lua error is logged by the script host; what the file
    // added before it stays and is smoothed.
    void Load(const TS50::TString& path);

    // Appends an empty layer, which becomes the one the key functions address; answers its index.
    int AddLayer(const TS50::TString& name);
    // The first layer of that name; -1 when there is none.
    int FindLayer(const TS50::TString& name) const;
    // The layer of the file's last addLayer; null when the animation has no layers.
    const AniLayer* GetCurrentLayer() const;

    // A layer's position and alpha at the animation's time. An index that names no layer (as FindLayer's -1)
    // gives the tracks' defaults, (0, 0) and 1.
    TS50::TVec2 LayerPosition(int index) const;
    float LayerAlpha(int index) const;

    // Draws each layer's picture at the animation's time with the pictures of the set's folder, moved by the
    // set's offset; a layer showing "none" draws nothing. Blend 1 layers draw additively.
    void Draw(LevelImages& set) const;

    // Moves the time on by ms (back when negative). The time stays an int: carried past the largest one, it is
    // taken back by a whole number of the looping layers' common period, which leaves every layer looking the
    // same as long as it stays past the end of every other layer; without such a period it stops at the largest
    // int. Below the smallest int it stops there.
    void AdvanceTime(std::int64_t ms);

    int time = 0;            // milliseconds
    bool playing = false;    // started by the picture set's commands
    bool backwards = false;  // time runs backwards while set
    std::vector<AniLayer> layers;

private:
    // The Lua loader functions.
    void LuaAddLayer(TS50::TString name, bool loop, int blend);
    void LuaAddFlag(TS50::TString flag, int value);
    void LuaAddKeyImage(int keyTime, TS50::TString picture);
    void LuaAddKeyPos(int keyTime, float x, float y);
    void LuaAddKeyRot(int keyTime, float degrees);
    void LuaAddKeyScale(int keyTime, float sx, float sy);
    void LuaAddKeyColor(int keyTime, float r, float g, float b, float a);

    // The layer a key goes to; null before the first addLayer (logged once per load) or after a layer refused.
    AniLayer* KeyLayer(const char* function);
    // Sets the key on the track of the key layer, within the bound of keys, and stretches the layer's length to it.
    template <class Value>
    void SetKey(const char* function, std::map<int, Value> AniLayer::*track, int keyTime, Value value);
    // smoothed: the keys of the animation's smoothed tracks, kept up to date.
    void Smooth(AniLayer& layer, std::size_t& smoothed) const;
    // A time of t past the largest int, brought back into range as AdvanceTime says.
    std::int64_t FoldedTime(std::int64_t t) const;

    std::size_t mCurrentLayer = 0;
    TS50::TString mPath;
    bool mReportedKeyWithoutLayer = false;
    SceneBounds mBounds{TS50::TString()};  // named for the file by Load
    bool mLayerRefused = false;
    std::size_t mKeyCount = 0;
};

}  // namespace Brassmoor
