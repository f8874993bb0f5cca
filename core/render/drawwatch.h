// A watcher of what frames draw, for benchmarks that draw the same frame another way: every draw with its
// effect, texture and vertices, and every run of text with its characters, size, colour and pen. None is set in
// the game, where each draw pays one test of a pointer.
#pragma once

#include <cstdint>
#include <string>

#include "core/base/color.h"
#include "core/base/rect.h"

namespace TS50 {

class TEffect;
class TTexture;
class TVertexSet;

// One pass of a draw, as the renderer takes it (before batching and atlas remapping).
struct TDrawNote {
    const TEffect* effect = nullptr;
    const TTexture* texture = nullptr;  // null: untextured
    int primitive = 0;
    const TVertexSet* vertices = nullptr;
    const std::uint16_t* indices = nullptr;
    std::int32_t indexCount = 0;
    TRect clip;              // the renderer's clip rectangle, target pixels
    bool toTexture = false;  // drawn into a render-target texture, not the frame
};

// One run of text on one line: its characters (UTF-8), the pen at the start of its baseline in target pixels, its
// size in pixels and its fill colour with the draw's opacity in the alpha.
struct TTextNote {
    std::string text;
    float x = 0.0f, y = 0.0f;
    float size = 0.0f;
    TColor colour;
};

class TDrawWatcher {
public:
    virtual ~TDrawWatcher() = default;
    virtual void OnDraw(const TDrawNote& note) = 0;
    // Between the two, draws are the text's own glyphs.
    virtual void OnTextBegin() {}
    virtual void OnText(const TTextNote& note) = 0;
    virtual void OnTextEnd() {}
};

// The watcher in force (null: none); the caller keeps it alive while it is set.
TDrawWatcher* GetDrawWatcher();
void SetDrawWatcher(TDrawWatcher* watcher);

}  // namespace TS50
