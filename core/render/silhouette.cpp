#include "core/render/silhouette.h"

#include <cmath>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/tstring.h"
#include "core/render/renderer.h"

namespace TS50 {

namespace {

constexpr std::size_t kFirstRibbonCapacity = 50;

// Scratch storage of every silhouette, kept between draws so that drawing allocates nothing once it is large
// enough. Sizes grow by half again of what was needed.
struct TSilhouetteBuffers {
    std::vector<float> cosines;
    std::vector<TVertexColored> ribbon;
};

TSilhouetteBuffers& Buffers() {
    static TSilhouetteBuffers buffers;
    return buffers;
}

// The cosines of the last mesh are not needed again, so a larger array replaces the old one without copying.
float* CosinesFor(std::size_t vertexCount) {
    std::vector<float>& cosines = Buffers().cosines;
    if (vertexCount > cosines.size()) {
        cosines.clear();
        cosines.resize(vertexCount * 3 / 2);
    }
    return cosines.data();
}

TVertexColored* RibbonFor(std::size_t vertexCount) {
    std::vector<TVertexColored>& ribbon = Buffers().ribbon;
    if (ribbon.empty()) ribbon.resize(kFirstRibbonCapacity);
    if (vertexCount >= ribbon.size()) ribbon.resize(vertexCount * 3 / 2);
    return ribbon.data();
}

bool CrossesZero(float a, float b) { return (a >= 0.0f && b < 0.0f) || (a < 0.0f && b >= 0.0f); }

TVec4 Lerp(const TVec4& a, const TVec4& b, float t) { return Vec4Add(a, Vec4Scale(Vec4Add(b, -a), t)); }

}  // namespace

TSilhouette::TCamera TSilhouette::TCamera::Current() {
    const TRenderer& renderer = *TRenderer::Instance();
    const TRect viewport = renderer.GetViewport();
    TCamera camera;
    camera.world = renderer.WorldMatrix();
    camera.view = renderer.ViewMatrix();
    camera.projection = renderer.ProjectionMatrix();
    camera.viewportWidth = static_cast<float>(viewport.right - viewport.left);
    camera.viewportHeight = static_cast<float>(viewport.bottom - viewport.top);
    return camera;
}

TSilhouette::TSilhouette(float lineWidth, const TColor& color, const TCamera& camera)
    : mLineWidth(lineWidth),
      mTransform(Mat4Multiply(Mat4Multiply(camera.world, camera.view), camera.projection)),
      mColor(TColor32::FromColor(color)),
      mEye(Vec3TransformPoint(TVec3(), Mat4Multiply(camera.world, camera.view).Inverse())),
      mViewportWidth(camera.viewportWidth),
      mViewportHeight(camera.viewportHeight) {}

const TVertexColored* TSilhouette::Build(const TVertex3d* vertices, std::uint32_t vertexCount,
                                         const std::uint16_t* indices, std::uint32_t indexCount,
                                         std::uint32_t& vertexOut) {
    vertexOut = 0;
    if (vertexCount == 0 || !vertices) return nullptr;

    // Whole triangles only: a trailing partial one would read past the indices or the vertices.
    const std::size_t corners = (indices ? indexCount : vertexCount) / 3 * 3;
    if (indices) {
        for (std::size_t i = 0; i < corners; ++i) {
            if (indices[i] < vertexCount) continue;
            DebugOut(TString::Format("TSilhouette::Build: index %u at %u is past the %u vertices; mesh not outlined.",
                                     static_cast<std::uint32_t>(indices[i]), static_cast<std::uint32_t>(i),
                                     vertexCount));
            return nullptr;
        }
    }

    float* cosines = CosinesFor(vertexCount);
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
        const TVec3 d = Vec3Sub(vertices[i].position, mEye);
        const float length = d.Length();
        // A vertex at the eye has no line of sight; counting it as edge-on keeps NaN out of the crossings.
        cosines[i] = length > 0.0f ? Vec3Dot(d, vertices[i].normal) / length : 0.0f;
    }

    std::size_t count = 0;
    for (std::size_t t = 0; t < corners; t += 3) {
        std::uint32_t corner[3];
        for (int k = 0; k < 3; ++k) corner[k] = indices ? indices[t + k] : static_cast<std::uint32_t>(t + k);
        TVec3 crossing[3];
        int found = 0;
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t a = corner[k], b = corner[(k + 1) % 3];
            const float ca = cosines[a], cb = cosines[b];
            if (!CrossesZero(ca, cb)) continue;
            const float wa = std::fabs(ca), wb = std::fabs(cb), sum = wa + wb;
            crossing[found++] =
                Vec3Add(Vec3Scale(vertices[b].position, wa / sum), Vec3Scale(vertices[a].position, wb / sum));
        }
        if (found == 2 && AddSegment(crossing[0], crossing[1], count)) count += 6;
    }
    vertexOut = static_cast<std::uint32_t>(count);
    return Buffers().ribbon.data();
}

bool TSilhouette::AddSegment(const TVec3& a, const TVec3& b, std::size_t at) const {
    TVertexColored* out = RibbonFor(at + 6) + at;

    TVec4 pa = Vec4Transform(TVec4(a, 1.0f), mTransform);
    TVec4 pb = Vec4Transform(TVec4(b, 1.0f), mTransform);
    // Cut the segment at the near plane (clip z 0): a point on or behind the eye plane has no screen position,
    // and dividing by its w would throw the ribbon across the screen.
    if (pa.z < 0.0f && pb.z < 0.0f) return false;
    if (pa.z < 0.0f) pa = Lerp(pa, pb, pa.z / (pa.z - pb.z));
    if (pb.z < 0.0f) pb = Lerp(pb, pa, pb.z / (pb.z - pa.z));
    if (!(pa.w > 0.0f && pb.w > 0.0f)) return false;

    auto toScreen = [this](const TVec4& p) {
        return TVec3((p.x / p.w + 1.0f) * 0.5f * mViewportWidth, (1.0f - p.y / p.w) * 0.5f * mViewportHeight,
                     p.z / p.w);
    };
    const TVec3 sa = toScreen(pa), sb = toScreen(pb);
    TVec3 d(sb.x - sa.x, sb.y - sa.y, 0.0f);
    d.Normalize();
    const TVec3 n = Vec3Scale(TVec3(-d.y, d.x, 0.0f), mLineWidth * 0.5f);

    const TVec3 corners[6] = {Vec3Sub(sa, n), Vec3Add(sa, n), Vec3Add(sb, n),
                              Vec3Add(sb, n), Vec3Sub(sb, n), Vec3Sub(sa, n)};
    for (const TVec3& p : corners) *out++ = TVertexColored{p.x, p.y, p.z, mColor.value, 0.0f, 0.0f};
    return true;
}

void TSilhouette::ReleaseBuffers() {
    TSilhouetteBuffers& buffers = Buffers();
    std::vector<float>().swap(buffers.cosines);
    std::vector<TVertexColored>().swap(buffers.ribbon);
}

std::size_t TSilhouette::RibbonCapacity() { return Buffers().ribbon.size(); }

}  // namespace TS50
