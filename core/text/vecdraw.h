#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/base/color.h"
#include "core/render/vertexset.h"
#include "core/text/glyphatlas.h"

namespace TS50 {

class TTexture;

// Turns glyph outlines of vector fonts into anti-aliased text. An outline is scan-converted at four sub-samples
// per pixel in both directions; each pixel row's coverage becomes horizontal runs of equal coverage, drawn as one
// pre-transformed line each through the renderer (inside its 2D block), or written into the pixels of a locked
// texture. Glyphs can be surrounded by an outline stroke and emboldened by a second one, sheared for italics and
// rotated; coverage is kept within 1600 pixels of the glyph origin each way. Every rasterised glyph is remembered as
// its runs, so drawing it again at the same scales and sub-pixel phase only replays them; the store is bounded and
// starts afresh when full.
//
// Colour slots: 0 transparent, 1 the text colour, 2..253 colours an outline defines, 254 the emboldening stroke
// under an outline stroke, 255 the first stroke. Slots map onto four coverage planes (255: 0, 254: 1, 1: 3, the
// rest: 2), each with a ramp of 32 colours by coverage; the last SetColor on any slot of a plane sets its ramp.
//
// The engine-wide singleton; main thread only, inside the renderer's drawing block when drawing to the screen or
// a render target.
class TVtMiniVecDraw {
public:
    // Created on first use, calibrated then when a renderer exists and is not drawing.
    static TVtMiniVecDraw* Instance();
    static bool HasInstance();
    static void DestroyInstance();
    virtual ~TVtMiniVecDraw();
    TVtMiniVecDraw(const TVtMiniVecDraw&) = delete;
    TVtMiniVecDraw& operator=(const TVtMiniVecDraw&) = delete;

    static constexpr int kSlotCount = 256;
    static constexpr int kLastOutlineSlot = 253;
    static constexpr int kDefaultBatch = 4096;
    static constexpr int kSmallBatch = 64;

    // Defines a colour slot: its four partial-coverage colours and the ramp of its plane.
    void SetColor(int slot, const TColor& color, float alphaScale);
    // The slot whose partial-coverage colours DrawSpanDirect uses.
    void SetCurrentSlot(int slot);
    // Sets the origin (pixels) and the target: null is the renderer's current render target, a texture is locked
    // and drawn into. Always true.
    bool Begin(float x, float y, const std::shared_ptr<TTexture>& target);
    // Draws one glyph whose origin lies qx, qy quarter pixels from the origin set by Begin. The outline must stay
    // valid while the rasteriser lives (fonts are never unloaded before it).
    void DrawGlyph(const std::uint8_t* outline, int qx, int qy);
    void Flush();
    void End();

    // Finds the sub-pixel offsets that make runs land on whole pixels of the current device; again after every
    // device reset.
    void CalibrateText();
    void SetCalibration(int a, int b, int c);
    // One probe span in quarter pixels from the origin, x1 inclusive, in the current slot's partial colours.
    void DrawSpanDirect(int x0, int x1, int y);
    // A pixel of the locked target, alpha cleared; 0 when nothing is locked or the point is outside.
    TColor32 ReadPixel(int x, int y) const;
    bool LockTarget(const std::shared_ptr<TTexture>& texture, int mode);
    void UnlockTarget();

    int GetBatchCapacity() const { return mBatchCapacity; }
    // Glyph-cache statistics since the last reset of the counters.
    std::uint64_t GetCacheHits() const { return mHits; }
    std::uint64_t GetCacheMisses() const { return mMisses; }
    void ResetCacheCounters() { mHits = mMisses = 0; }
    std::size_t GetCachedGlyphCount() const { return mCache.size(); }
    int GetAtlasPageCount() const { return mAtlas.PageCount(); }
    std::size_t GetStoredRunCount() const { return mRuns.size(); }
    // Forgets every cached glyph.
    void ClearGlyphCache();

    // Drawing parameters, part of the glyph-cache key (the two texture modes excepted).
    float xScale = 1.0f;  // quarter pixels per font unit
    float yScale = 1.0f;
    float strokeWidth[2] = {0.0f, 0.0f};  // stroke radii in pixels; 0 = none
    bool italic = false;
    float rotCos = 1.0f, rotSin = 0.0f;
    // Screen drawing: a plain glyph (no strokes, text colour only) seen before is one quad from the glyph atlas.
    bool useGlyphAtlas = true;
    bool replacePixels = false;    // texture drawing: replace the target's pixels
    bool accumulateAlpha = false;  // texture drawing: merge coverage into the target's alpha

    // Sub-pixel offsets of every run, set by the calibration.
    float lineStartX = 0.25f, lineEndX = 0.25f, lineY = 0.25f;

    // Bounds of the glyph cache: past either, it starts afresh.
    static constexpr std::size_t kMaxCachedGlyphs = 16384;
    static constexpr std::size_t kMaxStoredRuns = 1u << 20;

private:
    struct TEdge {
        float x0, y0, x1, y1;
        float x, dxdy;
        int row;
        std::uint8_t colour, layer;
    };
    struct TByX {
        const std::vector<TEdge>& edges;
        bool operator()(int a, int b) const;
    };
    struct TRun {
        std::int16_t x0, x1, y;
        std::int8_t level;
        std::uint8_t plane;
    };
    struct TKey {
        const std::uint8_t* outline;
        std::uint32_t phases;
        std::uint32_t bits[6];
        bool operator==(const TKey& o) const;
    };
    struct TKeyHash {
        std::size_t operator()(const TKey& k) const;
    };
    struct TEntry {
        std::size_t first = 0;  // its runs in the store
        int atlas = 0;          // 0 not tried yet, 1 placed, -1 drawn as runs
        TGlyphAtlas::TPlace place;
        int left = 0, top = 0;  // the bitmap's corner from the glyph pixel x and the origin's row
    };

    TVtMiniVecDraw();
    TKey MakeKey(const std::uint8_t* outline, int xPhase, int yPhase) const;
    void Replay(std::size_t first);
    void PlaceInAtlas(TEntry& entry);
    void PushQuad(const TEntry& entry);
    void FlushLines();
    void FlushQuads();
    void Rasterise(const std::uint8_t* outline);
    void ParseOutline(const std::uint8_t* outline);
    void AddEdge(float x0, float y0, float x1, float y1, int colour, int layer);
    void AddStroke(float x0, float y0, float x1, float y1, int i);
    // A line of the outline: its strokes first, then its edge.
    void Segment(float x0, float y0, float x1, float y1, int colour, int layer);
    void ScanEdges();
    void SortActive();
    void MergeIncoming();
    void AddSpanCoverage(int a, int b);
    void EmitRow(int pixelRow);
    void EmitRun(int plane, int level, int start, int end, int pixelRow);
    void PushLine(float x0, float x1, float y, std::uint32_t colour);
    void BlitSpans();
    void RunCalibration(bool* retry);

    // Colour slots and coverage planes.
    std::uint32_t mPartial[kSlotCount][4] = {};
    std::uint8_t mSlotPlane[kSlotCount] = {};
    std::uint32_t mRamp[4][32] = {};
    int mCurrentSlot = 0;

    // Origin of the current pass.
    int mOriginX = 0, mOriginY = 0, mPhaseX = 0, mPhaseY = 0;
    int mGlyphPixelX = 0, mXPhase = 0, mGlyphY = 0;

    // Rasterising state of one glyph.
    std::vector<TEdge> mEdges;
    std::vector<int> mOrder, mActive, mIncoming, mMerged;
    static constexpr int kColumns = 3200;
    static constexpr int kCenter = 1600;
    std::int8_t mCoverage[4][kColumns + 2] = {};
    bool mDirty[4] = {};
    int mLowColumn = kColumns - 1, mHighColumn = 0;
    int mActivePlane = 3;
    int mLayer = 2;
    bool mRecording = false;

    // Glyph cache: each glyph's runs in the store, ended by a record of level -1.
    std::unordered_map<TKey, TEntry, TKeyHash> mCache;
    std::vector<TRun> mRuns;
    std::uint64_t mHits = 0, mMisses = 0;

    // Line batch.
    std::vector<TVertexScreen> mBatch;
    int mBatchCount = 0;
    int mBatchCapacity = kDefaultBatch;

    // Glyph quads, all from one atlas page.
    TGlyphAtlas mAtlas;
    std::vector<TVertexColored> mQuads;
    int mQuadPage = -1;
    bool mAtlasFull = false;
    std::uint32_t mDeviceGeneration = 0;  // TRenderer's when the atlas was last emptied
    bool mEmitLines = true;
    int mViewportX = 0, mViewportY = 0;

    // Target texture while drawing into one.
    std::shared_ptr<TTexture> mTarget;
    std::uint32_t* mPixels = nullptr;
    int mTargetWidth = 0, mTargetHeight = 0, mPitch = 0;

    bool mProbesOn = false;
    bool mCalibrating = false;
};

}  // namespace TS50
