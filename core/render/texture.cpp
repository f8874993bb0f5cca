/*
 * Finds textures by name and works out where their quads lie. Lookups first check names that come
 * from data, then try the asset cache, and then hand over to TSurfaceTexture, which makes the
 * texture without waiting for its pixels. For drawing, BuildVertices turns a draw request into
 * four corners and a pair of texture coordinates, and DrawSprite packs simple arguments into such
 * a request.
 */
#include "core/render/texture.h"

#include <atomic>
#include <string>
#include <utility>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/render/renderer.h"
#include "core/render/surfacetexture.h"

namespace TS50 {

namespace {

// When set, flips are done in place for all quads, as if each request carried kFlipInPlace.
// Atomic, so it can be switched while another thread builds vertices.
std::atomic<bool> gNoFlipCenter{false};

}  // namespace

std::shared_ptr<TTexture> TTexture::Get(const TString& name, TAssetNameSource source) {
    // The options are looked at too, since "mask=" names a second file.
    if (source == TAssetNameSource::kData && !IsAssetTreePath(name.CStr(), "/\\?,=")) {
        DebugOut(TString::Format("TTexture::Get: refused %s: names from data stay inside the asset tree", name));
        return nullptr;
    }
    // The name check comes first, so a refused name gets no answer even when it is cached. A hit
    // here also spares the file search in LoadFromFile.
    if (std::shared_ptr<TTexture> cached = FindCachedTexture(name)) return cached;
    return TSurfaceTexture::LoadFromFile(name, false);
}

std::shared_ptr<TTexture> TTexture::GetWithMask(const TString& imageName, const TString& maskName,
                                                TAssetNameSource source) {
    // Either name opens a file, so one bad name is enough to refuse both.
    if (source == TAssetNameSource::kData &&
        (!IsAssetTreePath(imageName.CStr(), "/\\?,=") || !IsAssetTreePath(maskName.CStr(), "/\\?,="))) {
        DebugOut(
            TString::Format("TTexture::GetWithMask: refused %s with the mask %s: names from data stay inside the "
                            "asset tree",
                            imageName, maskName));
        return nullptr;
    }
    // The key the mask loader registers under.
    if (std::shared_ptr<TTexture> cached = FindCachedTexture(imageName + "?mask=" + maskName)) return cached;
    return TSurfaceTexture::LoadWithMask(imageName, maskName, false);
}

std::shared_ptr<TTexture> TTexture::Create(std::uint32_t width, std::uint32_t height, bool alpha, int kind) {
    return TSurfaceTexture::Create(width, height, alpha, kind, false, true);
}

void TTexture::EnableNoFlipCenter(bool on) { gNoFlipCenter.store(on); }

void TTexture::DrawSprite(float x, float y, float alpha, float scale, float rotation, std::int32_t flags) {
    if (!GetRendererData() || !TRenderer::Instance()->Is2d()) return;
    TDrawSpec spec(TVec2(x, y), alpha, scale, flags);
    if (GetSettingBool("fixdrawsprite")) spec.blendMode = 0;
    spec.transform.Rotate(rotation);
    Draw(spec);
}

void TTexture::BuildVertices(const TDrawSpec& spec, TVec2 corners[4], TVec2* uv) const {
    float left = 0.0f, top = 0.0f;
    float right = static_cast<float>(GetWidth()), bottom = static_cast<float>(GetHeight());
    if (spec.flags & TDrawSpec::kSourceRect) {
        left = static_cast<float>(spec.sourceLeft);
        top = static_cast<float>(spec.sourceTop);
        right = static_cast<float>(spec.sourceRight);
        bottom = static_cast<float>(spec.sourceBottom);
    }
    // A turned source swaps the sides: a rectangle 64 wide and 32 high gives a quad 32 wide and 64
    // high.
    const bool turned = (spec.flags & TDrawSpec::kRotatedSource) != 0;
    const float w = turned ? bottom - top : right - left;
    const float h = turned ? right - left : bottom - top;
    // The anchor is the point of the quad that lies on the origin. A width of 64 runs from -10 to
    // 54 with the anchor at 10, and from -32 to 32 without one.
    const TVec2 o =
        (spec.flags & TDrawSpec::kAnchor) ? TVec2(-spec.anchor.x, -spec.anchor.y) : TVec2(-w * 0.5f, -h * 0.5f);
    if (!turned) {
        corners[0] = o;
        corners[1] = TVec2(o.x + w, o.y);
        corners[2] = TVec2(o.x + w, o.y + h);
        corners[3] = TVec2(o.x, o.y + h);
    } else {
        // The same four points, but starting at the top right. The texture coordinates below are
        // not turned, so this shift alone turns the picture.
        corners[0] = TVec2(o.x + w, o.y);
        corners[1] = TVec2(o.x + w, o.y + h);
        corners[2] = TVec2(o.x, o.y + h);
        corners[3] = o;
    }
    // This flip mirrors about the origin and can move the quad: -10 to 54 becomes -54 to 10. The
    // other branch swaps opposite corners, so the quad stays at -10 to 54 and just its content is
    // mirrored. For a centred quad both give the same result.
    if (!(spec.flags & TDrawSpec::kFlipInPlace) && !gNoFlipCenter.load()) {
        for (int i = 0; i < 4; ++i) {
            if (spec.flags & TDrawSpec::kFlipY) corners[i].y = -corners[i].y;
            if (spec.flags & TDrawSpec::kFlipX) corners[i].x = -corners[i].x;
        }
    } else {
        if (spec.flags & TDrawSpec::kFlipY) {
            std::swap(corners[0].y, corners[2].y);
            std::swap(corners[1].y, corners[3].y);
        }
        if (spec.flags & TDrawSpec::kFlipX) {
            std::swap(corners[0].x, corners[2].x);
            std::swap(corners[1].x, corners[3].x);
        }
    }
    // The transform follows the flips, so these act along the quad's own axes, before any
    // rotation.
    for (int i = 0; i < 4; ++i) corners[i] = Vec2TransformPoint(corners[i], spec.transform);
    if (uv) {
        // Fractions of the image size, not of the storage: a left edge at 32 in a width of 128
        // gives 0.25.
        const float tw = static_cast<float>(GetWidth()), th = static_cast<float>(GetHeight());
        uv[0] = TVec2(left / tw, top / th);
        uv[1] = TVec2(right / tw, bottom / th);
    }
}

// One shared instance, made on first use; the language makes this safe when threads arrive
// together.
std::shared_ptr<TTexture> TNullTexture::Instance() {
    static const std::shared_ptr<TTexture> instance = std::make_shared<TNullTexture>();
    return instance;
}

// Null also when there is no asset manager, so callers treat that as a miss and go on to load.
std::shared_ptr<TTexture> FindCachedTexture(const TString& name) {
    TAssetManager* manager = GetAssetManager();
    return manager ? TTexture::FromAsset(manager->FindAsset(name)) : nullptr;
}

}  // namespace TS50
