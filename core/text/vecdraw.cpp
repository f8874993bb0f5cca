/*
 * Draws vector glyph outlines as antialiased horizontal spans, sampling each pixel on a 4 by 4
 * grid. DrawGlyph looks a glyph up by outline, quarter-pixel phase and style; on a miss Rasterise
 * turns the outline into edges, scans them row by row into coverage and records the resulting
 * runs. Later draws replay those runs as lines, or use a quad from the atlas when the glyph has
 * only the text colour. Lines and quads wait in two batches, and adding to one first flushes the
 * other, so the drawing order holds. Begin sets origin and target, and End flushes and unlocks.
 */
#include "core/text/vecdraw.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>

#include "core/base/numbers.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"

namespace TS50 {
namespace {

TVtMiniVecDraw* gInstance = nullptr;

constexpr float kPointUnit = 1.0f / 128.0f;

std::uint32_t Bits(float v) {
    std::uint32_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

// Two bytes, low byte first, form a signed value in 1/128 units: the bytes 0x80 0x01 are 384,
// which is 3.0.
float ReadFixed(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | p[1] << 8) * kPointUnit; }

// Coordinates are held this far out, many times the coverage window, so that they convert to int and sum safely.
constexpr float kReach = 1 << 20;

int RowOf(float v) {
    v = std::clamp(v, -kReach, kReach);
    // A cast alone would round towards zero and put -0.5 in row 0; taking 1 off first puts it in
    // row -1.
    return v >= 0.0f ? static_cast<int>(v) : static_cast<int>(v - 1.0f);
}

std::uint32_t WithAlpha(std::uint32_t rgb, int alpha) { return (rgb & 0x00FFFFFFu) | std::uint32_t(alpha) << 24; }

// A cap polygon's unit vectors: the first half turns from 90 through 180 to 270 degrees around the start, the
// second from 270 through 0 to 90 around the end.
struct TCap {
    int count;
    float px[14], py[14];
};

// The count must be even and at most 14, with at least two points in each half, since the step
// divides by half - 1. A count of 10 gives five points per end, 45 degrees apart.
TCap MakeCap(int count) {
    TCap cap{count, {}, {}};
    const int half = count / 2;
    const double step = 180.0 / (half - 1);
    for (int i = 0; i < count; ++i) {
        const double degrees = (i < half ? 90.0 : 270.0) + step * (i < half ? i : i - half);
        const double radians = degrees * kPiDouble / 180.0;
        cap.px[i] = static_cast<float>(std::cos(radians));
        cap.py[i] = static_cast<float>(std::sin(radians));
        // Sine and cosine of right angles come out as tiny non-zero values; snapping them to 0
        // keeps the sides of a stroke exactly parallel to its segment.
        if (std::fabs(cap.px[i]) < 1e-6f) cap.px[i] = 0.0f;
        if (std::fabs(cap.py[i]) < 1e-6f) cap.py[i] = 0.0f;
    }
    return cap;
}

const TCap& CapFor(float w) {
    // Wider strokes get rounder ends. The three shapes are built once, on first use, and shared by
    // later strokes.
    static const TCap small = MakeCap(6), medium = MakeCap(10), large = MakeCap(14);
    return w > 4.0f ? large : w > 2.0f ? medium : small;
}

}  // namespace

// ---- lifetime ----

TVtMiniVecDraw* TVtMiniVecDraw::Instance() {
    if (!gInstance) {
        gInstance = new TVtMiniVecDraw();
        // A first use inside a drawing block keeps the default offsets: the calibration needs its own block.
        if (GetRendererData() && !TRenderer::Instance()->IsDrawing()) gInstance->CalibrateText();
    }
    return gInstance;
}

bool TVtMiniVecDraw::HasInstance() { return gInstance != nullptr; }

void TVtMiniVecDraw::DestroyInstance() {
    delete gInstance;
    gInstance = nullptr;
}

TVtMiniVecDraw::TVtMiniVecDraw() {
    // A plane is one coverage buffer with one colour ramp. The two strokes (slots 255 and 254) and
    // the text colour (slot 1) each have their own; the remaining slots share plane 2.
    for (int slot = 0; slot < kSlotCount; ++slot) mSlotPlane[slot] = 2;
    mSlotPlane[255] = 0;
    mSlotPlane[254] = 1;
    mSlotPlane[1] = 3;
    mBatch.resize(kDefaultBatch);
}

TVtMiniVecDraw::~TVtMiniVecDraw() {
    // The unlock goes through mTarget, so it must come before the reference is dropped.
    UnlockTarget();
    mTarget.reset();
}

// ---- colours and passes ----

void TVtMiniVecDraw::SetColor(int slot, const TColor& color, float alphaScale) {
    if (slot < 0 || slot >= kSlotCount) return;
    const TColor32 packed = TColor32::FromColor(color);
    const int a = static_cast<int>(packed.GetA() * alphaScale);
    const int alpha = std::clamp(a, 0, 255);
    static constexpr int kPartial[4] = {17, 40, 73, 128};
    for (int k = 0; k < 4; ++k) mPartial[slot][k] = WithAlpha(packed.value, (kPartial[k] * alpha) >> 8);
    std::uint32_t* ramp = mRamp[mSlotPlane[slot]];
    // Level j stands for j + 1 covered samples out of 16. With alpha 255, level 7 gives 255 * 128
    // >> 8 = 127 and level 15 gives the full 255; higher levels come from overlapping spans and
    // stay at practically full strength.
    for (int j = 0; j < 32; ++j) ramp[j] = WithAlpha(packed.value, (alpha * (j < 16 ? 16 * (j + 1) : 255)) >> 8);
}

void TVtMiniVecDraw::SetCurrentSlot(int slot) {
    if (slot >= 0 && slot < kSlotCount) mCurrentSlot = slot;
}

bool TVtMiniVecDraw::Begin(float x, float y, const std::shared_ptr<TTexture>& target) {
    if (!target && GetRendererData()) {
        TRenderer* renderer = TRenderer::Instance();
        if (std::shared_ptr<T2dEffect> effect = renderer->Get2dEffect()) effect->SetTexture(nullptr);
        const TRect viewport = renderer->GetViewport();
        mViewportX = viewport.left;
        mViewportY = viewport.top;
    }
    // The origin keeps whole pixels and the phase the remaining quarters: 10.75 gives origin 10
    // and phase 3. Both round towards zero, so they still add up for negative positions: -1.25
    // gives -1 and -1.
    mOriginX = static_cast<int>(x);
    mOriginY = static_cast<int>(y);
    mPhaseX = static_cast<int>(4.0f * x) % 4;
    mPhaseY = static_cast<int>(4.0f * y) % 4;
    if (target != mTarget) {
        // End draws the waiting spans into the old target while it is still locked. Calling Begin
        // again with the same target keeps its lock.
        if (mTarget) End();
        mTarget = target;
        if (mTarget) LockTarget(mTarget, 0);
    }
    return true;
}

void TVtMiniVecDraw::End() {
    Flush();
    if (mTarget) {
        UnlockTarget();
        mTarget.reset();
    }
}

bool TVtMiniVecDraw::LockTarget(const std::shared_ptr<TTexture>& texture, int mode) {
    UnlockTarget();
    mTargetWidth = static_cast<int>(texture->GetWidth());
    mTargetHeight = static_cast<int>(texture->GetHeight());
    std::int32_t pitch = 0;
    if (!texture->Lock(&mPixels, &pitch, mode)) {
        mPixels = nullptr;
        return false;
    }
    // The pitch counts 32-bit pixels, not bytes: row offsets are added directly to a pointer to
    // 32-bit values.
    mPitch = pitch;
    mTarget = texture;
    return true;
}

void TVtMiniVecDraw::UnlockTarget() {
    if (mPixels && mTarget) mTarget->Unlock();
    // The null pointer marks the target as unlocked, so a second call does nothing and BlitSpans
    // draws nothing.
    mPixels = nullptr;
}

TColor32 TVtMiniVecDraw::ReadPixel(int x, int y) const {
    TColor32 c;
    // As unsigned numbers negative coordinates become huge, so one comparison per axis covers both
    // sides. The colour returned for a pixel inside has its alpha byte cleared.
    if (!mPixels || static_cast<unsigned>(x) >= static_cast<unsigned>(mTargetWidth) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(mTargetHeight))
        return c;
    c.SetValue(mPixels[y * mPitch + x] & 0x00FFFFFFu);
    return c;
}

// ---- the line batch ----

void TVtMiniVecDraw::PushLine(float x0, float x1, float y, std::uint32_t colour) {
    if (!mEmitLines) return;
    // Quads already waiting were drawn earlier and must reach the screen before this line.
    if (!mQuads.empty()) FlushQuads();
    mBatch[mBatchCount++] = TVertexScreen{x0, y, 0.1f, 0.5f, colour, 0.0f, 0.0f};
    mBatch[mBatchCount++] = TVertexScreen{x1, y, 0.1f, 0.5f, colour, 0.0f, 0.0f};
    // The test follows the write, so the next call finds room for its two vertices.
    if (mBatchCount >= mBatchCapacity) Flush();
}

void TVtMiniVecDraw::Flush() {
    FlushLines();
    FlushQuads();
}

void TVtMiniVecDraw::FlushLines() {
    if (mBatchCount == 0) return;
    if (mTarget) {
        BlitSpans();
    } else if (GetRendererData()) {
        TRenderer* renderer = TRenderer::Instance();
        if (std::shared_ptr<T2dEffect> effect = renderer->Get2dEffect()) effect->SetTexture(nullptr);
        TVertexSet set;
        set.InitKind3(mBatch.data(), mBatchCount);
        renderer->DrawVertices(kPrimLineList, set);
    }
    // The batch is emptied on every path, also when there was nothing to draw to.
    mBatchCount = 0;
}

void TVtMiniVecDraw::FlushQuads() {
    if (mQuads.empty()) return;
    if (GetRendererData()) {
        TRenderer* renderer = TRenderer::Instance();
        // One texture serves the whole batch, so PushQuad may change mQuadPage only after the
        // waiting quads are flushed.
        if (std::shared_ptr<T2dEffect> effect = renderer->Get2dEffect()) effect->SetTexture(mAtlas.Page(mQuadPage));
        TVertexSet set;
        set.InitKind2(mQuads.data(), static_cast<std::int32_t>(mQuads.size()));
        renderer->DrawVertices(kPrimTriangleList, set);
    }
    mQuads.clear();
}

void TVtMiniVecDraw::BlitSpans() {
    if (!mPixels) return;
    for (int i = 0; i + 1 < mBatchCount; i += 2) {
        const TVertexScreen& first = mBatch[i];
        const TVertexScreen& second = mBatch[i + 1];
        // The line offsets were added for the renderer's line drawing. Taking them off again gives
        // back whole pixel columns and rows, with the end column exclusive.
        const int row = static_cast<int>(first.y - lineY);
        if (row < 0 || row >= mTargetHeight) continue;
        int x0 = static_cast<int>(first.x - lineStartX);
        int x1 = static_cast<int>(second.x - lineEndX);
        if (x0 >= mTargetWidth) continue;
        x0 = std::max(x0, 0);
        x1 = std::min(x1, mTargetWidth);
        const std::uint32_t colour = first.color;
        const int c = static_cast<int>(colour >> 24);
        const int sr = (colour >> 16) & 0xFF, sg = (colour >> 8) & 0xFF, sb = colour & 0xFF;
        std::uint32_t* pixel = mPixels + row * mPitch;
        for (int x = x0; x < x1; ++x) {
            const std::uint32_t old = pixel[x];
            const int d = static_cast<int>(old >> 24);
            const int dr = (old >> 16) & 0xFF, dg = (old >> 8) & 0xFF, db = old & 0xFF;
            if (accumulateAlpha) {
                // Skipping a clear source also avoids a division by zero when the old pixel is
                // clear too.
                if (c == 0) continue;
                const int sum = c + d;
                // Alphas add up and colours are averaged by alpha: source alpha 64 with red 255
                // over alpha 192 with red 0 gives a sum of 256, red 63 and an alpha held to 255.
                pixel[x] = std::uint32_t(std::min(255, sum)) << 24 | std::uint32_t((sr * c + dr * d) / sum) << 16 |
                           std::uint32_t((sg * c + dg * d) / sum) << 8 | std::uint32_t((sb * c + db * d) / sum);
            } else if (replacePixels) {
                pixel[x] = colour;
            } else {
                // Plain blending by the source alpha; the target keeps its own alpha.
                pixel[x] = std::uint32_t(d) << 24 | std::uint32_t((sr * c + dr * (255 - c)) / 255) << 16 |
                           std::uint32_t((sg * c + dg * (255 - c)) / 255) << 8 |
                           std::uint32_t((sb * c + db * (255 - c)) / 255);
            }
        }
    }
}

// ---- the glyph cache ----

bool TVtMiniVecDraw::TKey::operator==(const TKey& o) const {
    // Outlines are compared by address and the floats bit by bit. The cache must therefore be
    // cleared before an outline's memory is changed or reused, or the old shape would be drawn.
    return outline == o.outline && phases == o.phases && std::memcmp(bits, o.bits, sizeof bits) == 0;
}

std::size_t TVtMiniVecDraw::TKeyHash::operator()(const TKey& k) const {
    std::size_t h = reinterpret_cast<std::uintptr_t>(k.outline) * 0x9E3779B97F4A7C15ull ^ k.phases;
    for (std::uint32_t b : k.bits) h = (h ^ b) * 0x100000001B3ull;
    return h;
}

TVtMiniVecDraw::TKey TVtMiniVecDraw::MakeKey(const std::uint8_t* outline, int xPhase, int yPhase) const {
    // Colours are not part of the key: runs store only plane and level, and the ramp is read when
    // they are drawn, so one entry serves text of any colour.
    TKey key{outline,
             std::uint32_t(xPhase) | std::uint32_t(yPhase) << 8 | std::uint32_t(italic) << 16,
             {Bits(xScale), Bits(yScale), Bits(strokeWidth[0]), Bits(strokeWidth[1]), Bits(rotCos), Bits(rotSin)}};
    return key;
}

void TVtMiniVecDraw::ClearGlyphCache() {
    // Waiting quads point into atlas pages, so they are drawn before the pages go. Cache entries
    // hold indices into the runs and places in the atlas, which is why all three are cleared
    // together.
    FlushQuads();
    mCache.clear();
    mRuns.clear();
    mAtlas.Clear();
}

void TVtMiniVecDraw::DrawGlyph(const std::uint8_t* outline, int qx, int qy) {
    if (!outline) return;
    // Atlas pages of another device, or of one reset since, hold no glyphs any more; their quads are dropped.
    if (mDeviceGeneration != TRenderer::GetDeviceGeneration()) {
        mQuads.clear();
        ClearGlyphCache();
        mDeviceGeneration = TRenderer::GetDeviceGeneration();
    }
    // A full atlas is cleared only here, not where it is noticed, because the glyph being drawn
    // then still needs its entry and runs.
    if (mAtlasFull) {
        ClearGlyphCache();
        mAtlasFull = false;
    }
    const int x = qx + mPhaseX, y = qy + mPhaseY;
    // The shift rounds down and the mask is never negative, so -1 quarter is pixel -1 with phase
    // 3.
    mGlyphPixelX = x >> 2;
    mXPhase = x & 3;
    mGlyphY = y;
    // Stroked glyphs use further planes and colours, which a single coverage bitmap cannot hold.
    const bool quads = useGlyphAtlas && !mTarget && strokeWidth[0] == 0.0f && GetRendererData();
    const TKey key = MakeKey(outline, x & 3, y & 3);
    auto found = mCache.find(key);
    if (found != mCache.end()) {
        ++mHits;
    } else {
        ++mMisses;
        // Clearing has to come before the entry is made, since the entry stores the current end of
        // the runs as its start.
        if (mCache.size() >= kMaxCachedGlyphs || mRuns.size() >= kMaxStoredRuns) ClearGlyphCache();
        TEntry entry;
        entry.first = mRuns.size();
        found = mCache.emplace(key, entry).first;
        mRecording = true;
        // Without quads the glyph is drawn while it is being recorded, hence the return below.
        // With quads it is only recorded, and then drawn from the atlas or replayed.
        mEmitLines = !quads;
        Rasterise(outline);
        mEmitLines = true;
        // A level of -1 ends the glyph's runs. A blank glyph stores just this mark and so is not
        // rasterised again while cached.
        mRuns.push_back(TRun{0, 0, 0, -1, 0});
        mRecording = false;
        if (!quads) return;
    }
    TEntry& entry = found->second;
    if (quads && entry.atlas == 0) PlaceInAtlas(entry);
    if (quads && entry.atlas == 1)
        PushQuad(entry);
    else
        Replay(entry.first);
}

// A glyph painted only in the text colour becomes a coverage bitmap in the atlas.
void TVtMiniVecDraw::PlaceInAtlas(TEntry& entry) {
    // Set first, so that each early return leaves the glyph marked as unfit and drawn as lines
    // from then on; 0 means not tried yet and 1 means placed.
    entry.atlas = -1;
    int left = 0, right = 0, top = 0, bottom = 0;
    bool any = false;
    std::size_t i = entry.first;
    for (; i < mRuns.size() && mRuns[i].level >= 0; ++i) {
        const TRun& run = mRuns[i];
        if (run.plane != mSlotPlane[1]) return;
        left = any ? std::min<int>(left, run.x0) : run.x0;
        right = any ? std::max<int>(right, run.x1) : run.x1;
        top = any ? std::min<int>(top, run.y) : run.y;
        bottom = any ? std::max<int>(bottom, run.y) : run.y;
        any = true;
    }
    if (!any) return;
    // The right edge is exclusive, as in the runs, while the bottom row is inclusive, hence the +
    // 1.
    const int width = right - left, height = bottom - top + 1;
    if (width > TGlyphAtlas::kMaxGlyphSize || height > TGlyphAtlas::kMaxGlyphSize) return;
    std::vector<std::uint8_t> alpha(static_cast<std::size_t>(width) * height, 0);
    for (std::size_t r = entry.first; r < i; ++r) {
        const TRun& run = mRuns[r];
        // The ramp's weights: 16 per sub-sample covered, full from 16 on.
        const int value = run.level >= 15 ? 255 : 16 * (run.level + 1);
        for (int col = run.x0; col < run.x1; ++col)
            alpha[(run.y - top) * width + (col - left)] = static_cast<std::uint8_t>(value);
    }
    if (!mAtlas.Add(alpha, width, height, &entry.place)) {
        // Full: the cache and atlas start afresh before the next glyph.
        mAtlasFull = mAtlas.PageCount() >= TGlyphAtlas::kMaxPages;
        return;
    }
    entry.left = left;
    entry.top = top;
    entry.atlas = 1;
}

void TVtMiniVecDraw::PushQuad(const TEntry& entry) {
    // Level 15 carries the colour's full alpha; partial coverage comes from the atlas bitmap.
    const std::uint32_t colour = mRamp[mSlotPlane[1]][15];
    if ((colour >> 24) == 0) return;
    // The counterpart of the quad flush in PushLine: lines drawn earlier go out first.
    FlushLines();
    if (entry.place.page != mQuadPage) {
        FlushQuads();
        mQuadPage = entry.place.page;
    }
    // Quad corners are relative to the viewport, unlike line vertices. The quarter-pixel phase is
    // not added, because the bitmap was rasterised with it.
    const float x0 = static_cast<float>(mOriginX + mGlyphPixelX + entry.left - mViewportX);
    const float y0 = static_cast<float>(mOriginY + (mGlyphY >> 2) + entry.top - mViewportY);
    const float x1 = x0 + static_cast<float>(entry.place.width), y1 = y0 + static_cast<float>(entry.place.height);
    constexpr float kTexel = 1.0f / TGlyphAtlas::kPageSize;
    const float u0 = entry.place.x * kTexel, v0 = entry.place.y * kTexel;
    const float u1 = (entry.place.x + entry.place.width) * kTexel, v1 = (entry.place.y + entry.place.height) * kTexel;
    const TVertexColored corners[4] = {{x0, y0, 0.1f, colour, u0, v0},
                                       {x1, y0, 0.1f, colour, u1, v0},
                                       {x1, y1, 0.1f, colour, u1, v1},
                                       {x0, y1, 0.1f, colour, u0, v1}};
    for (int k : {0, 1, 2, 0, 2, 3}) mQuads.push_back(corners[k]);
    if (mQuads.size() >= static_cast<std::size_t>(kDefaultBatch)) FlushQuads();
}

void TVtMiniVecDraw::Replay(std::size_t first) {
    // Runs are stored relative to the glyph's own pixel, so adding the present position lets one
    // recording serve every place with the same phase.
    const float rowBase = static_cast<float>(mOriginY + (mGlyphY >> 2)) + lineY;
    const float xBase = static_cast<float>(mGlyphPixelX + mOriginX);
    for (std::size_t i = first; i < mRuns.size() && mRuns[i].level >= 0; ++i) {
        const TRun& run = mRuns[i];
        PushLine(run.x0 + xBase + lineStartX, run.x1 + xBase + lineEndX, rowBase + run.y,
                 mRamp[run.plane][std::min<int>(run.level, 31)]);
    }
}

// ---- outlines to edges ----

void TVtMiniVecDraw::ParseOutline(const std::uint8_t* p) {
    float cx = 0.0f, cy = 0.0f;
    int fill[2] = {0, 0};
    int base = 0, defined = 0;
    mLayer = 2;
    SetColor(0, TColor(), 1.0f);
    // An edge carries one colour: the first fill where it is set, otherwise the second.
    auto colour = [&] { return fill[0] != 0 ? fill[0] : fill[1]; };
    for (;;) {
        switch (*p) {
            case 1:
                // Validated fonts open at most one group; the layer stays within the four the scan keeps.
                mLayer = std::min(mLayer + 1, 3);
                // Colour numbers inside the group count from the colours defined so far: with
                // three defined, number 1 means slot 4.
                base = defined;
                fill[0] = fill[1] = 0;
                p += 1;
                break;
            case 2:
            case 3:
                // Slots above 253 belong to the strokes: an outline's colours never reach them.
                fill[*p - 2] = p[1] != 0 ? std::min(p[1] + base, kLastOutlineSlot) : 0;
                p += 2;
                break;
            case 4:
                cx = ReadFixed(p + 1);
                cy = ReadFixed(p + 3);
                p += 5;
                break;
            case 5: {
                const float x = ReadFixed(p + 1), y = ReadFixed(p + 3);
                Segment(cx, cy, x, y, colour(), mLayer);
                cx = x;
                cy = y;
                p += 5;
                break;
            }
            case 6: {
                const float px = ReadFixed(p + 1), py = ReadFixed(p + 3), ex = ReadFixed(p + 5), ey = ReadFixed(p + 7);
                float lx = cx, ly = cy;
                // The quadratic curve becomes three chords, at t = 1/3, 2/3 and 1. From height 0
                // with control 9 and end 0, the points lie at 4, 4 and 0.
                for (int n = 1; n <= 3; ++n) {
                    const float t = n / 3.0f;
                    const float x = cx + t * 2.0f * (px - cx) + t * t * (ex - 2.0f * px + cx);
                    const float y = cy + t * 2.0f * (py - cy) + t * t * (ey - 2.0f * py + cy);
                    Segment(lx, ly, x, y, colour(), mLayer);
                    lx = x;
                    ly = y;
                }
                // Taking the stored end point, not the computed one, keeps rounding errors out of
                // the next segment.
                cx = ex;
                cy = ey;
                p += 9;
                break;
            }
            case 7:
                // Past the last slot the definition is dropped, but its bytes are still skipped.
                if (defined < kLastOutlineSlot) {
                    ++defined;
                    SetColor(defined, TColor(p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f, 1.0f), 1.0f);
                }
                p += 4;
                break;
            default:
                return;
        }
    }
}

void TVtMiniVecDraw::Segment(float x0, float y0, float x1, float y1, int colour, int layer) {
    // The second stroke is drawn only along with the first. Strokes use layers 0 and 1, below the
    // fill layers, so the fill covers their inner half.
    if (strokeWidth[0] != 0.0f) {
        AddStroke(x0, y0, x1, y1, 0);
        if (strokeWidth[1] != 0.0f) AddStroke(x0, y0, x1, y1, 1);
    }
    AddEdge(x0, y0, x1, y1, colour, layer);
}

void TVtMiniVecDraw::AddEdge(float x0, float y0, float x1, float y1, int colour, int layer) {
    // The slant comes before scaling and rotation: a point 30 units above the baseline (y = -30)
    // moves 10 to the right.
    if (italic) {
        x0 -= y0 / 3.0f;
        x1 -= y1 / 3.0f;
    }
    x0 *= xScale;
    x1 *= xScale;
    y0 *= yScale;
    y1 *= yScale;
    if (rotSin != 0.0f) {
        const float a = x0 * rotCos - y0 * rotSin, b = x0 * rotSin + y0 * rotCos;
        const float c = x1 * rotCos - y1 * rotSin, d = x1 * rotSin + y1 * rotCos;
        x0 = a;
        y0 = b;
        x1 = c;
        y1 = d;
    }
    const bool upward = y1 < y0;
    if (upward) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // Stroke layers keep the direction in the colour field, non-zero for upward and 0 for
    // downward, because the swap above has lost it and the winding count needs it.
    if (layer < 2 && !upward) colour = 0;
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1)) return;
    const int row0 = RowOf(y0), row1 = RowOf(y1);
    if (row0 == row1) return;
    mEdges.push_back(
        TEdge{x0, y0, x1, y1, 0.0f, 0.0f, row0, static_cast<std::uint8_t>(colour), static_cast<std::uint8_t>(layer)});
}

// Surrounds the segment with a closed polygon with rounded ends, so neighbouring segments overlap
// at their joints. Its edges go through AddEdge and get the same slant, scale and rotation as the
// fill.
void TVtMiniVecDraw::AddStroke(float x0, float y0, float x1, float y1, int i) {
    const float w = strokeWidth[i];
    const float len = std::sqrt((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0));
    if (len <= 0.0f) return;
    // The width in quarter pixels is turned into font units, since AddEdge scales again: at a
    // scale of 0.5 on both axes, a width of 2 is 16 units here and 8 quarter pixels, or 2 pixels,
    // on each side.
    const float t = (4.0f * w / xScale) * (x1 - x0) / len;
    const float u = (4.0f * w / yScale) * (y1 - y0) / len;
    const TCap& cap = CapFor(w);
    float xs[14], ys[14];
    for (int k = 0; k < cap.count; ++k) {
        const float cx = k < cap.count / 2 ? x0 : x1, cy = k < cap.count / 2 ? y0 : y1;
        xs[k] = cx + t * cap.px[k] + u * cap.py[k];
        ys[k] = cy - t * cap.py[k] + u * cap.px[k];
    }
    for (int k = 0; k < cap.count; ++k) {
        const int n = (k + 1) % cap.count;
        AddEdge(xs[k], ys[k], xs[n], ys[n], 1, i);
    }
}

// ---- scan conversion ----

void TVtMiniVecDraw::Rasterise(const std::uint8_t* outline) {
    mEdges.clear();
    ParseOutline(outline);
    if (mEdges.empty()) return;
    mOrder.resize(mEdges.size());
    for (std::size_t i = 0; i < mEdges.size(); ++i) mOrder[i] = static_cast<int>(i);
    // Sorted by first row, so the scan takes edges from the front; edges of the same row keep
    // outline order, which settles ties later.
    std::stable_sort(mOrder.begin(), mOrder.end(), [&](int a, int b) { return mEdges[a].row < mEdges[b].row; });
    ScanEdges();
}

void TVtMiniVecDraw::ScanEdges() {
    // Rows further than the coverage window's reach from the glyph origin are never scanned.
    const int low = std::max(mEdges[mOrder.front()].row, -4 * kCenter);
    int high = low;
    for (const TEdge& e : mEdges) high = std::max(high, RowOf(e.y1));
    high = std::min(high, 4 * kCenter - 1);

    int runStart = -999, runEnd = -999;
    int slot = 0;
    mActivePlane = mSlotPlane[0];
    mActive.clear();
    std::size_t next = 0;
    int pixelRow = 0;
    for (int r = low; r <= high; ++r) {
        const float fy = static_cast<float>(r);
        // Rows are quarter pixels. Adding the glyph position makes the lowest two bits the sample
        // row within the pixel.
        const int yq = r + mGlyphY;
        pixelRow = (yq >> 2) + mOriginY;

        std::size_t kept = 0;
        for (int index : mActive) {
            TEdge& e = mEdges[index];
            if (e.y1 < fy) continue;
            e.x += e.dxdy;
            mActive[kept++] = index;
        }
        mActive.resize(kept);
        // Moving along their slopes can make edges cross, and both the merge and the left-to-right
        // walk need them ordered by x.
        SortActive();
        mIncoming.clear();
        for (; next < mOrder.size() && mEdges[mOrder[next]].row <= r; ++next) {
            TEdge& e = mEdges[mOrder[next]];
            e.dxdy = (e.x1 - e.x0) / (e.y1 - e.y0);
            // Ends far apart on neighbouring rows: the steepest finite slope keeps the pen's sums free of NaN.
            if (!std::isfinite(e.dxdy)) e.dxdy = std::copysign(std::numeric_limits<float>::max(), e.dxdy);
            e.x = e.dxdy * (fy - e.y0) + e.x0 + static_cast<float>(mXPhase);
            mIncoming.push_back(mOrder[next]);
        }
        if (!mIncoming.empty()) MergeIncoming();

        int layerColour[4] = {0, 0, 0, 0};
        int winding[2] = {0, 0};
        for (int index : mActive) {
            const TEdge& e = mEdges[index];
            // An edge counts from just below its start to its end inclusive. Where one ends at 5
            // and the next starts at 5, only the first counts on row 5, so a corner is not crossed
            // twice.
            if (!(e.y0 < fy)) continue;
            int paint = 0;
            // The colour in force to the left of this edge: the highest layer with one wins.
            for (int h = mLayer; h >= 0 && paint == 0; --h) paint = layerColour[h];
            const int xr = static_cast<int>(std::lround(std::clamp(e.x, -kReach, kReach)));
            if (paint == 0) {
                // Nothing is painted up to this edge, so the open span ends and a new one can
                // start here.
                if (runEnd != runStart) AddSpanCoverage(runStart, runEnd);
                runStart = runEnd = xr;
            } else {
                if (paint != slot) {
                    if (runEnd != runStart) AddSpanCoverage(runStart, runEnd);
                    runStart = runEnd;
                    slot = paint;
                    mActivePlane = mSlotPlane[slot];
                }
                runEnd = xr;
            }
            const int h = e.layer;
            if (h < 2) {
                // Strokes fill where the winding count is not zero, so overlapping segment
                // polygons merge instead of cutting holes. Layer 0 paints with slot 255 and layer
                // 1 with slot 254.
                winding[h] += e.colour != 0 ? 1 : -1;
                layerColour[h] = winding[h] != 0 ? 255 - h : 0;
            } else {
                // For fills, an edge of the colour already open closes it; an edge of another
                // colour switches to that one.
                layerColour[h] = layerColour[h] == e.colour ? 0 : e.colour;
            }
        }
        if (runEnd != runStart) AddSpanCoverage(runStart, runEnd);
        runStart = runEnd;
        // The fourth sample row completes the pixel row, and its coverage is turned into runs.
        if ((yq & 3) == 3) EmitRow(pixelRow);
    }
    // The glyph may end partway through a pixel row. If that row has already been emitted, no
    // plane is dirty and nothing is drawn.
    EmitRow(pixelRow);
}

bool TVtMiniVecDraw::TByX::operator()(int a, int b) const { return edges[a].x < edges[b].x; }

// The order changes rarely between rows, so an insertion sort does little work; a row that needs many moves (a glyph
// of many crossing segments) is sorted outright, which gives the same stable order.
void TVtMiniVecDraw::SortActive() {
    const std::size_t n = mActive.size();
    std::size_t budget = 4 * n + 64;
    for (std::size_t i = 1; i < n; ++i) {
        const int index = mActive[i];
        std::size_t j = i;
        // The strict comparison leaves edges with equal x in their order.
        for (; j > 0 && mEdges[mActive[j - 1]].x > mEdges[index].x; --j) mActive[j] = mActive[j - 1];
        mActive[j] = index;
        const std::size_t moves = i - j;
        if (moves > budget) {
            std::stable_sort(mActive.begin(), mActive.end(), TByX{mEdges});
            return;
        }
        budget -= moves;
    }
}

// New edges go before the active edges they tie with, the later of two tying new edges first: the order that
// inserting them one by one ahead of their equals gives. A few are inserted so; many are sorted and merged in.
void TVtMiniVecDraw::MergeIncoming() {
    if (mIncoming.size() <= 8) {
        for (int index : mIncoming) {
            const float x = mEdges[index].x;
            // The first active edge not left of the new one marks the spot, which puts the new
            // edge ahead of its equals.
            const auto at = std::find_if(mActive.begin(), mActive.end(), [&](int i) { return !(mEdges[i].x < x); });
            mActive.insert(at, index);
        }
        return;
    }
    // On ties std::merge takes from the first range, so new edges precede active ones; the
    // reversal before a stable sort puts the later of two equal new edges first.
    std::reverse(mIncoming.begin(), mIncoming.end());
    std::stable_sort(mIncoming.begin(), mIncoming.end(), TByX{mEdges});
    mMerged.clear();
    std::merge(mIncoming.begin(), mIncoming.end(), mActive.begin(), mActive.end(), std::back_inserter(mMerged),
               TByX{mEdges});
    mActive.swap(mMerged);
}

// Records a span as changes between columns, so its cost does not depend on its length; EmitRow
// adds them up. Both ends are quarter pixels and b is included. Shifted samples 5 to 10 give A = 5
// and B = 11: column 1 gets +3, column 2 gets +1 and -1, column 3 gets -3, which sums to three
// samples in each of columns 1 and 2.
void TVtMiniVecDraw::AddSpanCoverage(int a, int b) {
    const int A = a + 4 * kCenter, B = b + 4 * kCenter + 1;
    const int start = std::max(A >> 2, 0);
    const int end = std::min(B >> 2, kColumns - 1);
    if (end < 0 || start >= kColumns) return;
    std::int8_t* cell = mCoverage[mActivePlane];
    cell[start] = static_cast<std::int8_t>(cell[start] + 4 - (A & 3));
    cell[start + 1] = static_cast<std::int8_t>(cell[start + 1] + (A & 3));
    cell[end] = static_cast<std::int8_t>(cell[end] + (B & 3) - 4);
    cell[end + 1] = static_cast<std::int8_t>(cell[end + 1] - (B & 3));
    // The range is shared by the planes and covers the column after the span, where its last
    // change lies.
    mLowColumn = std::min(mLowColumn, start);
    mHighColumn = std::max(mHighColumn, end + 1);
    mDirty[mActivePlane] = true;
}

void TVtMiniVecDraw::EmitRow(int pixelRow) {
    // Planes are drawn in order, so within a pixel row the strokes come first and the text colour
    // last.
    for (int p = 0; p < 4; ++p) {
        if (!mDirty[p]) continue;
        mDirty[p] = false;
        std::int8_t* cell = mCoverage[p];
        // Starting at -1 makes the sum a ramp level, with -1 for no coverage. Three samples in
        // each of columns 1 and 2 on one sample row give level 2 there, and one run from 1 up to
        // but not including 3.
        int sum = -1, previous = -1, changeColumn = mLowColumn;
        for (int c = mLowColumn; c <= mHighColumn + 1 && c < kColumns + 2; ++c) {
            sum += cell[c];
            // Cleared as it is read, so the next pixel row starts from zero.
            cell[c] = 0;
            if (sum == previous) continue;
            if (previous >= 0) EmitRun(p, previous, changeColumn, c, pixelRow);
            previous = sum;
            changeColumn = c;
        }
    }
    // An inverted range means empty; the first span of the next row sets both ends.
    mLowColumn = kColumns - 1;
    mHighColumn = 0;
}

void TVtMiniVecDraw::EmitRun(int plane, int level, int start, int end, int pixelRow) {
    // Spans that touch or overlap can count more than 16 samples in a pixel, and the ramp has 32
    // entries.
    level = std::min(level, 31);
    if (mRecording) {
        mRuns.push_back(TRun{static_cast<std::int16_t>(start - kCenter), static_cast<std::int16_t>(end - kCenter),
                             static_cast<std::int16_t>(pixelRow - (mOriginY + (mGlyphY >> 2))),
                             static_cast<std::int8_t>(level), static_cast<std::uint8_t>(plane)});
    }
    const float xBase = static_cast<float>(mGlyphPixelX + mOriginX - kCenter);
    PushLine(start + xBase + lineStartX, end + xBase + lineEndX, pixelRow + lineY, mRamp[plane][level]);
}

}  // namespace TS50
