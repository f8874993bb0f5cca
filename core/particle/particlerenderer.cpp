/*
 * Turns living particle records into textured quads and draws them in batches through the
 * renderer's 2D effect. Render sizes one set of shared vertex and index arrays, then feeds the
 * particles, last to first, to a short-lived writer that fills quads from the front of those
 * arrays and draws them when a batch is full, the frame changes or the list ends. Texture
 * coordinates stay in the arrays between draws, so upright quads rewrite only position and colour.
 * The arrays live as long as at least one renderer object does.
 */
#include "core/particle/particlerenderer.h"

#include <algorithm>
#include <vector>

#include "core/base/settings.h"
#include "core/particle/particlecollection.h"
#include "core/render/animatedtexture.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/render/vertexset.h"

namespace TS50 {

namespace {

// Offset from the quad's centre in units of its size, with the texture coordinates of that corner.
struct TCorner {
    float cx, cy, u, v;
};
constexpr TCorner kCorners[4] = {{-0.5f, -0.5f, 0, 0}, {0.5f, -0.5f, 1, 0}, {-0.5f, 0.5f, 0, 1}, {0.5f, 0.5f, 1, 1}};
// The two triangles of a quad, as indices and as the six vertices of the mode without index arrays.
constexpr int kQuadCorners[6] = {0, 1, 2, 1, 3, 2};

// The arrays all 2D particle renderers share.
struct TSharedArrays {
    std::vector<TVertexColored> vertices;
    std::vector<std::uint16_t> indices;
    // 4 with the index array, 6 without it.
    int perQuad = 4;
    // Counts T2dParticleRenderer objects, not particles; the arrays are freed when it returns to
    // zero.
    int living = 0;
    int turnedQuads = 0;  // leading quads that hold the texture coordinates of a turned frame

    int QuadCapacity() const { return static_cast<int>(vertices.size()) / perQuad; }

    // The range counts vertices, and the corner comes from the absolute index, so from must be the
    // first vertex of a quad.
    void WriteCornerUV(std::size_t from, std::size_t to) {
        for (std::size_t i = from; i < to; ++i) {
            const TCorner& corner = kCorners[perQuad == 6 ? kQuadCorners[i % 6] : i % 4];
            vertices[i].u = corner.u;
            vertices[i].v = corner.v;
        }
    }

    // Gives the quads their upright coordinates back after a turned frame.
    void RestoreCornerUV() {
        WriteCornerUV(0, static_cast<std::size_t>(turnedQuads) * perQuad);
        turnedQuads = 0;
    }

    // Rebuilds everything when the vertex layout changes or the room is too small. Asking for 100
    // particles makes 200 quads, so 150 still fits later, while 201 reallocates to 402.
    void Prepare(int particles, bool six) {
        const int per = six ? 6 : 4;
        if (per == perQuad && QuadCapacity() >= particles) return;
        perQuad = per;
        vertices.assign(static_cast<std::size_t>(particles) * 2 * per, TVertexColored{});
        WriteCornerUV(0, vertices.size());
        turnedQuads = 0;
        indices.clear();
        if (six) return;
        // A draw holds at most kMaxQuadsPerDraw quads and starts at vertex 0, so further indices
        // would never be used.
        const int quads = std::min(particles * 2, T2dParticleRenderer::kMaxQuadsPerDraw);
        indices.resize(static_cast<std::size_t>(quads) * 6);
        for (int k = 0; k < quads; ++k) {
            // Quad 2 gets 8, 9, 10, 9, 11, 10. The highest index, 4 * k + 3, fits 16 bits only
            // while there are no more than 16384 quads.
            for (int i = 0; i < 6; ++i) indices[k * 6 + i] = static_cast<std::uint16_t>(4 * k + kQuadCorners[i]);
        }
    }
};

// No lock guards the arrays, so renderers must be created, drawn and destroyed on one thread at a
// time.
TSharedArrays& SharedArrays() {
    static TSharedArrays arrays;
    return arrays;
}

std::uint32_t ColorByte(float value) {
    // Written as a negation so that NaN gives 0 as well; the two tests keep the cast below in
    // range.
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return static_cast<std::uint32_t>(value * 255.0f);
}

// The particle colour with its alpha byte scaled by the system's alpha.
std::uint32_t PackColor(const float* c, float alpha) {
    // Truncates twice: a particle alpha of 0.5 becomes 127, and a system alpha of 0.5 then gives
    // 63.
    const float scaled = alpha * static_cast<float>(ColorByte(c[3]));
    const std::uint32_t a = !(scaled > 0.0f) ? 0 : scaled >= 255.0f ? 255 : static_cast<std::uint32_t>(scaled);
    return a << 24 | ColorByte(c[0]) << 16 | ColorByte(c[1]) << 8 | ColorByte(c[2]);
}

// Writes the quads of particles into the shared arrays and draws them a batch at a time.
class TQuadWriter {
public:
    TQuadWriter(TRenderer& renderer, bool six) : mRenderer(renderer), mArrays(SharedArrays()), mSix(six) {}

    // The renderer maps texture coordinates into a frame's rectangle of its page, but not its turn: quads of a
    // turned frame (its top row in the page's left column, bottom to top) are written with turned coordinates.
    void SetTurned(bool turned) {
        // This rewrites coordinates of quads that may still be waiting to be drawn, so Flush must
        // come first.
        if (!turned && mTurned) mArrays.RestoreCornerUV();
        mTurned = turned;
    }

    void Add(const float* p, const TVec2& textureSize, float ox, float oy, float oz, float alpha) {
        // Draws the full batch before writing, after which the new quad goes to slot 0.
        if (mQuads == T2dParticleRenderer::kMaxQuadsPerDraw) Flush();
        const float sx = textureSize.x * p[4], sy = textureSize.y * p[4];
        const float centreX = p[0] + ox, centreY = p[1] + oy;
        const float ux = p[2], uy = p[3];
        const std::uint32_t color = PackColor(p + 5, alpha);
        float x[4], y[4];
        for (int c = 0; c < 4; ++c) {
            // The up vector turns the quad and is not normalised, so its length scales the quad
            // too. Up (0, -1) leaves it upright: a 32 by 16 texture at scale 1 puts corner 0 at 16
            // left of the centre and 8 less in y. Up (1, 0) gives a quarter turn.
            x[c] = centreX - uy * sx * kCorners[c].cx - ux * sy * kCorners[c].cy;
            y[c] = centreY - uy * sy * kCorners[c].cy + ux * sx * kCorners[c].cx;
        }
        const int per = mSix ? 6 : 4;
        TVertexColored* out = mArrays.vertices.data() + static_cast<std::size_t>(mQuads) * per;
        for (int i = 0; i < per; ++i) {
            const int c = mSix ? kQuadCorners[i] : i;
            out[i].x = x[c];
            out[i].y = y[c];
            out[i].z = oz;
            out[i].color = color;
            if (mTurned) {
                // Corners 0 and 1, the top row, get (0, 1) and (0, 0), which is the left column
                // from bottom to top.
                out[i].u = kCorners[c].v;
                out[i].v = 1.0f - kCorners[c].u;
            }
        }
        ++mQuads;
        // Keeps the highest count over all batches, since a later, shorter batch leaves turned
        // coordinates behind it.
        if (mTurned) mArrays.turnedQuads = std::max(mArrays.turnedQuads, mQuads);
    }

    void Flush() {
        if (mQuads == 0) return;
        TVertexSet set;
        if (mSix) {
            set.InitKind2(mArrays.vertices.data(), mQuads * 6);
            mRenderer.DrawVertices(kPrimTriangleList, set);
        } else {
            set.InitKind2(mArrays.vertices.data(), mQuads * 4);
            mRenderer.DrawIndexedVertices(kPrimTriangleList, set, mArrays.indices.data(), mQuads * 6);
        }
        mQuads = 0;
    }

private:
    TRenderer& mRenderer;
    TSharedArrays& mArrays;
    bool mSix;
    bool mTurned = false;
    // Quads written since the last Flush, and so also the slot of the next one.
    int mQuads = 0;
};

}  // namespace

bool SelectParticleFrame(TTexture& texture, int frame, TParticleFrame* out) {
    auto* animated = CheckedCast<TAnimatedTexture>(&texture);
    if (!animated) return false;
    *out = TParticleFrame();
    const TAnimationFrame* info = animated->GetFrameInfo(frame);
    // The assignment matters: GetFrameTexture below must be asked for the same frame as the info.
    if (!info) info = animated->GetFrameInfo(frame = 0);
    if (!info) return true;  // no frames: nothing to draw
    out->registration = TVec2(static_cast<float>(info->regx), static_cast<float>(info->regy));
    out->size = TVec2(static_cast<float>(info->width), static_cast<float>(info->height));
    out->texture = animated->GetFrameTexture(frame);
    out->rotated = out->texture && out->texture->IsRotated();
    return true;
}

// Up (0, -1) is the unturned direction in TQuadWriter::Add; scale 1, opaque white and frame 0
// follow.
const float T2dParticleRenderer::kDefaultRecord[kRecordFloats] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};

T2dParticleRenderer::T2dParticleRenderer() : mBrokenIndexedVerts(GetSetting("brokenindexedverts").ToInt() != 0) {
    ++SharedArrays().living;
}

T2dParticleRenderer::~T2dParticleRenderer() {
    TSharedArrays& arrays = SharedArrays();
    if (--arrays.living == 0) {
        // Swapping with an empty vector releases the memory, which clear() would keep. The zero
        // capacity makes the next Prepare build the arrays again.
        std::vector<TVertexColored>().swap(arrays.vertices);
        std::vector<std::uint16_t>().swap(arrays.indices);
        arrays.turnedQuads = 0;
    }
}

int T2dParticleRenderer::GetSharedQuadCapacity() { return SharedArrays().QuadCapacity(); }

void T2dParticleRenderer::SetTexture(const std::shared_ptr<TTexture>& texture) {
    mTexture = texture;
    // Without a texture the previous size stays, and Render still draws quads of that size.
    if (texture) {
        mTextureSize = TVec2(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    }
}

void T2dParticleRenderer::SetOption(const TString& name, const float* values, int count) {
    if (count < 1 || !(name == "blendmode")) return;
    const float mode = values[0];
    // Converting a float outside int's range is undefined, so such values and NaN, which fails
    // both tests, give 0; 2.9 gives 2.
    mBlendMode = mode > -2147483648.0f && mode < 2147483648.0f ? static_cast<int>(mode) : 0;
}

TString T2dParticleRenderer::GetInitString() const {
    // The order and sizes fix the offsets read as p[0] to p[9] in Render and Add, and must add up
    // to kRecordFloats.
    return "pPosition = Allocate(2);\npUp = Allocate(2);\npScale = Allocate(1);\npColor = Allocate(4);\n"
           "pFrame = Allocate(1);\n";
}

void T2dParticleRenderer::Render(const TVec3& origin, float alpha, const TParticleCollection& particles) {
    const int capacity = particles.GetCapacity();
    TRenderer* renderer = TRenderer::Instance();
    // Records laid out before the renderer's members were allocated do not hold what a quad reads.
    if (capacity == 0 || particles.GetRecordFloats() < kRecordFloats || renderer == nullptr) return;
    std::shared_ptr<T2dEffect> effect = renderer->Get2dEffect();
    if (!effect) return;
    // The writer never holds more than one draw's worth of quads, so larger systems reuse the same
    // room.
    SharedArrays().Prepare(std::min(capacity, kMaxQuadsPerDraw), mBrokenIndexedVerts);
    effect->SetTexture(mTexture);
    effect->SetBlendMode(mBlendMode);
    const float baseX = origin.x - 0.5f, baseY = origin.y - 0.5f;
    TQuadWriter writer(*renderer, mBrokenIndexedVerts);
    const std::vector<float*>& living = particles.Living();
    TParticleFrame first;
    if (mTexture && SelectParticleFrame(*mTexture, 0, &first)) {
        // Runs of equal frame share a draw, from the frame's own texture.
        int current = 0;
        TParticleFrame selected = first;
        TVec2 shift(0.0f, 0.0f), size = first.size;
        effect->SetTexture(first.texture);
        writer.SetTurned(first.rotated);
        // Going backwards draws the first entry of the list last.
        for (auto it = living.rbegin(); it != living.rend(); ++it) {
            const float* p = *it;
            const int frame = p[9] > -2147483648.0f && p[9] < 2147483648.0f ? static_cast<int>(p[9]) : 0;
            if (frame != current) {
                // The waiting quads belong to the old frame, so they must be drawn before the
                // effect's texture and the turn change.
                writer.Flush();
                SelectParticleFrame(*mTexture, frame, &selected);
                // Holds the requested number even if frame 0 was substituted, so a run of one
                // out-of-range number is not selected anew for each particle.
                current = frame;
                shift = TVec2(first.registration.x - selected.registration.x,
                              first.registration.y - selected.registration.y);
                size = selected.size;
                mTextureSize = size;
                effect->SetTexture(selected.texture);
                writer.SetTurned(selected.rotated);
            }
            if (!selected.texture) continue;
            const float scale = p[4];
            // Keeps the registration point in place when frames differ in size. With frame 0 32
            // wide and registered at 16, and this one 48 wide and registered at 20, the centre
            // moves by -4 + 8 = 4 at scale 1; the left edge is then at -20, and the registration
            // point at 0 as for frame 0.
            writer.Add(p, size, baseX + scale * (shift.x + (size.x - first.size.x) / 2),
                       baseY + scale * (shift.y + (size.y - first.size.y) / 2), 1.0f, alpha);
        }
    } else {
        // Add writes no coordinates for upright quads, and an earlier Render of a sharing renderer
        // may have left turned ones.
        SharedArrays().RestoreCornerUV();
        for (auto it = living.rbegin(); it != living.rend(); ++it) {
            writer.Add(*it, mTextureSize, baseX, baseY, origin.z, alpha);
        }
    }
    // Draws the last, partly filled batch; it must precede the blend mode reset, which would
    // otherwise apply to it.
    writer.Flush();
    effect->SetBlendMode(0);
}

}  // namespace TS50
