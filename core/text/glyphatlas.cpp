/*
 * Packs glyph coverage bitmaps left to right onto shelves in fixed-size texture pages. Add tries
 * only the newest page and opens another when the bitmap does not fit, so earlier pages get no
 * more glyphs. A place refers to its page by index, so places handed out before Clear are stale
 * after it.
 */
#include "core/text/glyphatlas.h"

#include "core/render/surfacetexture.h"
#include "core/render/texture.h"

namespace TS50 {
namespace {

constexpr int kDynamicTexture = 2;
// A free texel between glyphs keeps filtering from bleeding one into the next.
constexpr int kGap = 1;

}  // namespace

TGlyphAtlas::~TGlyphAtlas() = default;

void TGlyphAtlas::Clear() { mPages.clear(); }

bool TGlyphAtlas::Fit(TPage& page, int width, int height, int* x, int* y) {
    // A glyph 30 wide at cursorX 1000 needs 1031 of the 1024 columns, so it starts a new shelf
    // below the tallest glyph of this one. The old shelf stays closed even if the height check
    // then fails.
    if (page.cursorX + width + kGap > kPageSize) {
        page.shelfY += page.shelfHeight + kGap;
        page.shelfHeight = 0;
        page.cursorX = 0;
    }
    if (page.shelfY + height + kGap > kPageSize) return false;
    *x = page.cursorX + kGap;
    *y = page.shelfY + kGap;
    page.cursorX += width + kGap;
    if (height > page.shelfHeight) page.shelfHeight = height;
    return true;
}

void TGlyphAtlas::Reserve() {
    if (mPages.empty()) AddPage();
}

bool TGlyphAtlas::AddPage() {
    if (static_cast<int>(mPages.size()) >= kMaxPages) return false;
    TPage page;
    page.texture = TTexture::Create(kPageSize, kPageSize, true, kDynamicTexture);
    if (!page.texture) return false;
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!page.texture->Lock(&pixels, &pitch, 2)) return false;
    // White with zero alpha: glyphs later change only the alpha, so filtering at their edges
    // blends in no dark colour.
    for (int row = 0; row < kPageSize; ++row)
        for (int col = 0; col < kPageSize; ++col) pixels[row * pitch + col] = 0x00FFFFFFu;
    page.texture->Unlock();
    // Four megabytes: sent to the device a band per frame from now, not whole in the first frame that draws text.
    TSurfaceTexture::QueueUpload(AssetCast<TSurfaceTexture>(page.texture));
    mPages.push_back(std::move(page));
    return true;
}

bool TGlyphAtlas::Add(const std::vector<std::uint8_t>& alpha, int width, int height, TPlace* place) {
    if (width <= 0 || height <= 0 || width > kMaxGlyphSize || height > kMaxGlyphSize) return false;
    int x = 0, y = 0;
    if (mPages.empty() || !Fit(mPages.back(), width, height, &x, &y)) {
        // An empty page has room for even a 192 x 192 bitmap, so a failure here comes from
        // AddPage.
        if (!AddPage() || !Fit(mPages.back(), width, height, &x, &y)) return false;
    }
    TPage& page = mPages.back();
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!page.texture->Lock(&pixels, &pitch, 0)) return false;
    // The pitch counts pixels, not bytes. Coverage 0x80 is stored as 0x80FFFFFF.
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
            pixels[(y + row) * pitch + x + col] = std::uint32_t(alpha[row * width + col]) << 24 | 0x00FFFFFFu;
    page.texture->Unlock();
    *place = TPlace{static_cast<int>(mPages.size()) - 1, x, y, width, height};
    return true;
}

}  // namespace TS50
