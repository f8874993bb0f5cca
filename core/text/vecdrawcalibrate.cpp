/*
 * Finds by experiment which sub-pixel offsets make a horizontal line cover exactly the pixels it
 * should on the current device. A pass draws two one-pixel probes for each combination of start,
 * end and row offset into an off-screen texture, then locks the texture, reads the pixels around
 * each pair and keeps the brightest combination that lit only its two targets. The result stays in
 * lineStartX, lineEndX and lineY, which DrawSpanDirect adds to its coordinates.
 */
#include <memory>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/text/vecdraw.h"

namespace TS50 {
namespace {

constexpr int kProbeWidth = 800, kProbeHeight = 512;
// 4 start offsets times 8 end offsets times 4 row offsets. Each combination has a cell four pixels
// wide, so the last one reads up to column 511, inside the probe's width.
constexpr int kCombinations = 128;
// More blank combinations than this mean the device drew almost nothing: smaller batches are tried once.
constexpr int kBlankLimit = 75;

// Alpha is ignored: a pixel counts as lit when red, green or blue is above zero.
bool Lit(TColor32 c) { return (c.value & 0x00FFFFFFu) != 0; }

}  // namespace

// Turns grid steps into quarter-pixel offsets, with both x offsets shifted back by one pixel. For
// a = 1, b = 5, c = 2 the start moves by -0.75, the end by 0.25 and the row by 0.5.
void TVtMiniVecDraw::SetCalibration(int a, int b, int c) {
    lineStartX = a * 0.25f - 1.0f;
    lineEndX = b * 0.25f - 1.0f;
    lineY = c * 0.25f;
}

// Splits the span into at most three lines: a partly covered left pixel, a partly covered right
// one and the full pixels between. The colour entry is the number of covered quarters less one.
// From 5 to 14, pixel 1 has three quarters covered (entry 2), pixel 2 all four (entry 3) and pixel
// 3 three (entry 2).
void TVtMiniVecDraw::DrawSpanDirect(int x0, int x1, int y) {
    if (!mProbesOn) return;
    // Three lines need six vertices, so that much room is made first; the lambda below does not
    // check the batch's bounds.
    if (mBatchCapacity - mBatchCount < 6) Flush();
    const int p0 = mOriginX + (x0 >> 2), p1 = mOriginX + (x1 >> 2);
    const float row = static_cast<float>(mOriginY + (y >> 2)) + lineY;
    const int a = x0 & 3, b = x1 & 3;
    const std::uint32_t* partial = mPartial[mCurrentSlot];
    auto line = [&](int p, int q, int entry) {
        mBatch[mBatchCount++] = TVertexScreen{p + lineStartX, row, 0.1f, 0.5f, partial[entry], 0.0f, 0.0f};
        mBatch[mBatchCount++] = TVertexScreen{q + 1 + lineEndX, row, 0.1f, 0.5f, partial[entry], 0.0f, 0.0f};
    };
    // Both ends share a pixel: quarters a to b inclusive number b - a + 1, hence entry b - a.
    if (p0 == p1) {
        line(p0, p0, b - a);
    } else {
        int first = p0, last = p1;
        if (a != 0) line(p0, p0, 3 - a), ++first;
        if (b != 3) line(p1, p1, b), --last;
        // Two partial neighbours leave nothing between them: for 1 to 6, first is 1 and last is 0.
        if (first <= last) line(first, last, 3);
    }
    if (mBatchCount >= mBatchCapacity) Flush();
}

void TVtMiniVecDraw::CalibrateText() {
    if (mCalibrating || !GetRendererData()) return;
    mCalibrating = true;
    // A reset device may have lost the atlas pages; the glyphs are rasterised again as they are drawn.
    ClearGlyphCache();
    bool retry = false;
    RunCalibration(&retry);
    // The second pass runs with the batch capacity already reduced, so it cannot ask for a third.
    if (retry) RunCalibration(&retry);
    mCalibrating = false;
    // The atlas's first page is made with the device, not in the first frame that draws text.
    if (useGlyphAtlas) {
        if (mDeviceGeneration != TRenderer::GetDeviceGeneration()) {
            mQuads.clear();
            mDeviceGeneration = TRenderer::GetDeviceGeneration();
        }
        mAtlas.Reserve();
    }
}

void TVtMiniVecDraw::RunCalibration(bool* retry) {
    *retry = false;
    mProbesOn = true;
    TRenderer* renderer = TRenderer::Instance();
    std::shared_ptr<TTexture> probe = TTexture::Create(kProbeWidth, kProbeHeight, true, 1);
    if (!probe) {
        mProbesOn = false;
        return;
    }
    const bool debug = GetSettingBool("debugtextcalibration");
    int blank = 0;
    bool success = false;
    if (renderer->BeginRenderTarget(probe)) {
        renderer->FillRect(TRect(0, 0, kProbeWidth, 4), TColor(0.0f, 0.0f, 0.0f, 1.0f), nullptr);
        const bool began2d = renderer->Begin2d();
        SetColor(0, TColor(1.0f, 1.0f, 1.0f, 1.0f), 1.0f);
        SetCurrentSlot(0);
        Begin(0.0f, 0.0f, nullptr);
        for (int t = 0; t < kCombinations; ++t) {
            // In quarter pixels: combination t starts at pixel 1 + 4t. Its first probe covers that
            // pixel in row 1, its second the next pixel in row 2, so the two meet only at a corner
            // and a line that is too long or in the wrong row lights a neighbour.
            const int off = 4 + 16 * t;
            SetCalibration((t >> 3) & 3, t & 7, t >> 5);
            DrawSpanDirect(off, off + 3, 4);
            DrawSpanDirect(off + 4, off + 7, 8);
        }
        // Drawing is closed in reverse order before the probe is locked and read; End2d is called
        // only if this pass opened the 2D block.
        End();
        if (began2d) renderer->End2d();
        renderer->EndRenderTarget();
        if (debug) DebugOut("TEXT CALIBRATION pass 1");

        if (LockTarget(probe, 1)) {
            std::uint32_t best = 0;
            float bestStart = 0.0f, bestEnd = 0.0f, bestY = 0.0f;
            for (int d = 0; d < kCombinations; ++d) {
                const int o = 1 + 4 * d;
                // Must decode d exactly as the drawing loop decoded t, or the pixels would be
                // credited to the wrong offsets.
                SetCalibration((d >> 3) & 3, d & 7, d >> 5);
                const TColor32 px[8] = {ReadPixel(o - 1, 1), ReadPixel(o, 1),    ReadPixel(o + 1, 1),
                                        ReadPixel(o, 0),     ReadPixel(o, 2),    ReadPixel(o + 1, 2),
                                        ReadPixel(o + 2, 2), ReadPixel(o + 1, 3)};
                if (debug) {
                    DebugOut(TString::Format(
                        "TEXT CALIBRATION PIXELS x1: %f x2: %f y: %f: %08x %08x %08x %08x %08x %08x %08x %08x",
                        lineStartX, lineEndX, lineY, px[0].value, px[1].value, px[2].value, px[3].value, px[4].value,
                        px[5].value, px[6].value, px[7].value));
                }
                bool anyLit = false;
                for (const TColor32& c : px) anyLit = anyLit || Lit(c);
                if (!anyLit) ++blank;
                const bool exact = Lit(px[1]) && Lit(px[5]) && !Lit(px[0]) && !Lit(px[2]) && !Lit(px[3]) &&
                                   !Lit(px[4]) && !Lit(px[6]) && !Lit(px[7]);
                if (!exact) continue;
                if (debug) DebugOut(TString::Format("TEXT CALIBRATION SUCCESS: %f %f %f", lineStartX, lineEndX, lineY));
                // With alpha cleared the sum is at most 0x1FFFFFE and cannot overflow. On a tie
                // the earlier combination stays.
                const std::uint32_t score = px[1].value + px[5].value;
                if (score > best) {
                    best = score;
                    bestStart = lineStartX;
                    bestEnd = lineEndX;
                    bestY = lineY;
                    success = true;
                }
            }
            UnlockTarget();
            mTarget.reset();
            if (success) {
                // The loop leaves the last combination's offsets set, so the winner's are put
                // back.
                lineStartX = bestStart;
                lineEndX = bestEnd;
                lineY = bestY;
            }
        }
    }
    if (!success) {
        // Also reached when the probe could not be drawn or locked; blank is then still 0, so no
        // retry is asked for.
        SetCalibration(1, 1, 1);
        if (blank > kBlankLimit && mBatchCapacity != kSmallBatch) {
            mProbesOn = false;
            mBatchCapacity = kSmallBatch;
            *retry = true;
            return;
        }
        DebugOut("Text calibration: no probe line drew exactly; lines use the default offsets");
    }
    TRendererData* data = GetRendererData();
    if (data && data->screenWidth > 0 && data->screenHeight > 0 && !renderer->IsDrawing())
        renderer->FillRect(TRect(0, 0, data->screenWidth, data->screenHeight), TColor(), nullptr);
}

}  // namespace TS50
