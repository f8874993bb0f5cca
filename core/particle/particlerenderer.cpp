#include "core/particle/particlerenderer.h"

#include <algorithm>
#include <vector>

#include "core/base/settings.h"
#include "core/particle/particlecollection.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/render/vertexset.h"

namespace TS50 {

namespace {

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
    int perQuad = 4;
    int living = 0;

    int QuadCapacity() const { return static_cast<int>(vertices.size()) / perQuad; }

    void Prepare(int particles, bool six) {
        const int per = six ? 6 : 4;
        if (per == perQuad && QuadCapacity() >= particles) return;
        perQuad = per;
        vertices.assign(static_cast<std::size_t>(particles) * 2 * per, TVertexColored{});
        for (std::size_t i = 0; i < vertices.size(); ++i) {
            const TCorner& corner = kCorners[six ? kQuadCorners[i % 6] : i % 4];
            vertices[i].u = corner.u;
            vertices[i].v = corner.v;
        }
        indices.clear();
        if (six) return;
        const int quads = std::min(particles * 2, T2dParticleRenderer::kMaxQuadsPerDraw);
        indices.resize(static_cast<std::size_t>(quads) * 6);
        for (int k = 0; k < quads; ++k) {
            for (int i = 0; i < 6; ++i) indices[k * 6 + i] = static_cast<std::uint16_t>(4 * k + kQuadCorners[i]);
        }
    }
};

TSharedArrays& Shared() {
    static TSharedArrays arrays;
    return arrays;
}

std::uint32_t ColorByte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 1.0f) return 255;
    return static_cast<std::uint32_t>(value * 255.0f);
}

// The particle colour with its alpha byte scaled by the system's alpha.
std::uint32_t PackColor(const float* c, float alpha) {
    const float scaled = alpha * static_cast<float>(ColorByte(c[3]));
    const std::uint32_t a = !(scaled > 0.0f) ? 0 : scaled >= 255.0f ? 255 : static_cast<std::uint32_t>(scaled);
    return a << 24 | ColorByte(c[0]) << 16 | ColorByte(c[1]) << 8 | ColorByte(c[2]);
}

// Writes the quads of particles into the shared arrays and draws them a batch at a time.
class TQuadWriter {
public:
    TQuadWriter(TRenderer& renderer, bool six) : mRenderer(renderer), mArrays(Shared()), mSix(six) {}

    void Add(const float* p, const TVec2& textureSize, float ox, float oy, float oz, float alpha) {
        if (mQuads == T2dParticleRenderer::kMaxQuadsPerDraw) Flush();
        const float sx = textureSize.x * p[4], sy = textureSize.y * p[4];
        const float centreX = p[0] + ox, centreY = p[1] + oy;
        const float ux = p[2], uy = p[3];
        const std::uint32_t color = PackColor(p + 5, alpha);
        float x[4], y[4];
        for (int c = 0; c < 4; ++c) {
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
        }
        ++mQuads;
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
    int mQuads = 0;
};

}  // namespace

// Animated textures reach the particles through this one function; a plain texture has one frame.
bool SelectParticleFrame(TTexture&, int, TParticleFrame*) { return false; }

const float T2dParticleRenderer::kDefaultRecord[kRecordFloats] = {0, 0, 0, -1, 1, 1, 1, 1, 1, 0};

T2dParticleRenderer::T2dParticleRenderer() : mBrokenIndexedVerts(GetSetting("brokenindexedverts").ToInt() != 0) {
    ++Shared().living;
}

T2dParticleRenderer::~T2dParticleRenderer() {
    TSharedArrays& arrays = Shared();
    if (--arrays.living == 0) {
        std::vector<TVertexColored>().swap(arrays.vertices);
        std::vector<std::uint16_t>().swap(arrays.indices);
    }
}

int T2dParticleRenderer::GetSharedQuadCapacity() { return Shared().QuadCapacity(); }

void T2dParticleRenderer::SetTexture(const std::shared_ptr<TTexture>& texture) {
    mTexture = texture;
    if (texture) {
        mTextureSize = TVec2(static_cast<float>(texture->GetWidth()), static_cast<float>(texture->GetHeight()));
    }
}

void T2dParticleRenderer::SetOption(const TString& name, const float* values, int count) {
    if (count < 1 || !(name == "blendmode")) return;
    const float mode = values[0];
    mBlendMode = mode > -2147483648.0f && mode < 2147483648.0f ? static_cast<int>(mode) : 0;
}

TString T2dParticleRenderer::GetInitString() const {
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
    Shared().Prepare(std::min(capacity, kMaxQuadsPerDraw), mBrokenIndexedVerts);
    effect->SetTexture(mTexture);
    effect->SetBlendMode(mBlendMode);
    const float baseX = origin.x - 0.5f, baseY = origin.y - 0.5f;
    TQuadWriter writer(*renderer, mBrokenIndexedVerts);
    const std::vector<float*>& living = particles.Living();
    TParticleFrame first;
    if (mTexture && SelectParticleFrame(*mTexture, 0, &first)) {
        // Runs of equal frame share a draw; the texture shows one frame at a time.
        int current = 0;
        TVec2 shift(0.0f, 0.0f), size = first.size;
        for (auto it = living.rbegin(); it != living.rend(); ++it) {
            const float* p = *it;
            const int frame = p[9] > -2147483648.0f && p[9] < 2147483648.0f ? static_cast<int>(p[9]) : 0;
            if (frame != current) {
                writer.Flush();
                TParticleFrame selected;
                if (!SelectParticleFrame(*mTexture, frame, &selected)) selected = first;
                current = frame;
                shift = TVec2(first.registration.x - selected.registration.x,
                              first.registration.y - selected.registration.y);
                size = selected.size;
                mTextureSize = size;
            }
            const float scale = p[4];
            writer.Add(p, size, baseX + scale * (shift.x + (size.x - first.size.x) / 2),
                       baseY + scale * (shift.y + (size.y - first.size.y) / 2), 1.0f, alpha);
        }
    } else {
        for (auto it = living.rbegin(); it != living.rend(); ++it) {
            writer.Add(*it, mTextureSize, baseX, baseY, origin.z, alpha);
        }
    }
    writer.Flush();
    effect->SetBlendMode(0);
}

}  // namespace TS50
