#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "core/asset/loader.h"
#include "core/base/debuglog.h"
#include "core/render/surfacetexture.h"
#include "core/render/textureatlas.h"
#include "host/os/clock.h"

namespace TS50 {

namespace {

constexpr double kGrowth = 1.0594630943592953;  // 2^(1/12)
// A page the device keeps refusing must not hold the loader thread for good.
constexpr int kPageAttempts = 100;

std::int32_t Width(const TImageInfo* r) { return r->placed.right - r->placed.left; }
std::int32_t Height(const TImageInfo* r) { return r->placed.bottom - r->placed.top; }

// Back to (0, 0, width, height) of the picture itself, before another packing attempt.
void ResetPlacement(TImageInfo* r) {
    std::int32_t w = Width(r), h = Height(r);
    if (r->rotated) std::swap(w, h);
    r->placed = TRect(0, 0, w, h);
    r->rotated = false;
}

// Pixels of a page being filled: the page's own (locked) or the composed copy in memory.
struct TPagePixels {
    std::uint32_t* pixels;
    std::int32_t pitch, width, height;
};

// A copy of the source rectangle's pixels, taken under the renderer lock for as long as a plain row copy lasts;
// the turning and placing then happen without it. Rows are answered from the rectangle's left column.
class TSourcePixels {
public:
    TSourcePixels(TTexture& source, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom)
        : mTop(top), mWidth(right - left) {
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        if (mWidth <= 0 || bottom <= top || !source.Lock(&pixels, &pitch, 1)) return;
        mPixels.resize(std::size_t(mWidth) * std::size_t(bottom - top));
        for (std::int32_t y = top; y < bottom; ++y)
            std::memcpy(mPixels.data() + std::size_t(y - top) * mWidth, pixels + std::size_t(y) * pitch + left,
                        std::size_t(mWidth) * 4u);
        source.Unlock();
    }
    bool Ok() const { return !mPixels.empty(); }
    const std::uint32_t* Row(std::int32_t y) const { return mPixels.data() + std::size_t(y - mTop) * mWidth; }

private:
    std::int32_t mTop, mWidth;
    std::vector<std::uint32_t> mPixels;
};

void CopyStraight(std::int32_t x, std::int32_t y, const TPagePixels& page, const TRect& sourceRect, TTexture& source) {
    const auto sw = static_cast<std::int32_t>(source.GetWidth());
    const auto sh = static_cast<std::int32_t>(source.GetHeight());
    // Reads stay inside the picture and writes inside the page.
    const std::int32_t left = std::max({sourceRect.left, 0, sourceRect.left - x});
    const std::int32_t right = std::min({sourceRect.right, sw, sourceRect.left + page.width - x});
    const std::int32_t top = std::max({sourceRect.top, 0, sourceRect.top - y});
    const std::int32_t bottom = std::min({sourceRect.bottom, sh, sourceRect.top + page.height - y});
    if (left >= right || top >= bottom) return;
    const TSourcePixels from(source, left, top, right, bottom);
    if (!from.Ok()) return;
    for (std::int32_t j = top; j < bottom; ++j)
        std::memcpy(page.pixels + std::size_t(y + j - sourceRect.top) * page.pitch + (x + left - sourceRect.left),
                    from.Row(j), std::size_t(right - left) * 4u);
}

void CopyTurned(std::int32_t x, std::int32_t y, const TPagePixels& page, const TRect& sourceRect, TTexture& source) {
    const auto sw = static_cast<std::int32_t>(source.GetWidth());
    const auto sh = static_cast<std::int32_t>(source.GetHeight());
    const std::int32_t left = sourceRect.left, top = sourceRect.top;
    std::int32_t w = sourceRect.right - left, h = sourceRect.bottom - top;
    if (left < 0 || top < 0 || sourceRect.right > sw || sourceRect.bottom > sh) {
        DebugOut(TString::Format("TTextureAtlasData::CopyPixelsRotated given bad source rect. [%s]", source.GetName()));
        if (left < 0 || top < 0) w = h = 0;
        if (sourceRect.right > sw) w = sw - left;
        if (sourceRect.bottom > sh) h = sh - top;
    }
    if (x < 0 || y < 0 || y + w > page.height || x + h > page.width) {
        DebugOut(TString::Format("TTextureAtlasData::CopyPixelsRotated given bad dest rect. [%s]", source.GetName()));
        if (x < 0 || y < 0) w = h = 0;
        if (y + w > page.height) w = page.height - y;
        if (x + h > page.width) h = page.width - x;
    }
    if (w <= 0 || h <= 0) return;
    const TSourcePixels from(source, left, top, left + w, top + h);
    if (!from.Ok()) return;
    for (std::int32_t i = 0; i < h; ++i) {
        const std::uint32_t* row = from.Row(top + i);
        for (std::int32_t k = 0; k < w; ++k) page.pixels[std::size_t(y + w - 1 - k) * page.pitch + (x + i)] = row[k];
    }
}

}  // namespace

void TTextureImageInfo::Validate() {
    if (!source) return;
    const auto sw = static_cast<std::int32_t>(source->GetWidth());
    const auto sh = static_cast<std::int32_t>(source->GetHeight());
    const TRect& r = sourceRect;
    if (r.left >= 0 && r.top >= 0 && r.right <= sw && r.bottom <= sh) return;
    DebugOut(TString::Format("Bad TTextureInfo [%s] sourceRect[%d,%d][%d,%d] sourceTexture %d,%d", name, r.left, r.top,
                             r.right, r.bottom, sw, sh));
    sourceRect = TRect(std::max(r.left, 0), std::max(r.top, 0), std::min(r.right, sw), std::min(r.bottom, sh));
}

void TTextureAtlasData::ChoosePageSize(const std::vector<TImageInfo*>& list, std::uint32_t* width,
                                       std::uint32_t* height) {
    const std::uint32_t maxSize = TTexture::GetMaxTextureSize();
    // 64 bits: many full-size pictures overflow a 32-bit area.
    std::uint64_t area = 0;
    std::uint32_t maxSide = 0;
    for (const TImageInfo* r : list) {
        const auto w = static_cast<std::uint32_t>(Width(r)), h = static_cast<std::uint32_t>(Height(r));
        area += std::uint64_t{w} * h;
        maxSide = std::max({maxSide, w, h});
    }
    const auto s = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(area)) + 0.5);
    std::uint64_t w = std::max<std::uint64_t>(maxSide, s);
    std::uint64_t h = w ? area / w : 0;
    if (w & (w - 1)) {
        std::uint64_t p = 2;
        while (p < w) p <<= 1;
        w = p;
        h = area / w;
    }
    if (w > maxSize) w = h = maxSize;
    *width = static_cast<std::uint32_t>(std::max<std::uint64_t>(w, 32));
    *height = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::max<std::uint64_t>(h, 32), maxSize));
}

bool TTextureAtlasData::PackPages() {
    const std::uint32_t maxSize = TTexture::GetMaxTextureSize();
    std::vector<TImageInfo*> order;
    order.reserve(records.size());
    for (const auto& r : records) order.push_back(r.get());

    std::uint32_t width = 0, height = 0;
    ChoosePageSize(order, &width, &height);
    std::size_t placed = 0;
    for (;;) {
        if (IsAtlasBuildStopped()) {
            for (TImageInfo* r : order) ResetPlacement(r);
            return false;
        }
        placed = static_cast<std::size_t>(
            PackRectangles(TRect(0, 0, static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)), order));
        if (placed == order.size() || height >= maxSize) break;
        std::uint32_t& side = width <= height ? width : height;
        side = std::min(maxSize, static_cast<std::uint32_t>(side * kGrowth + 0.5));
        for (TImageInfo* r : order) ResetPlacement(r);
    }

    // The owned list follows the packer's order: placed records first.
    {
        std::unordered_map<TImageInfo*, std::size_t> position;
        for (std::size_t i = 0; i < order.size(); ++i) position[order[i]] = i;
        std::vector<std::unique_ptr<TTextureImageInfo>> sorted(records.size());
        for (auto& r : records) {
            const std::size_t at = position[r.get()];
            sorted[at] = std::move(r);
        }
        records = std::move(sorted);
    }
    if (placed == 0) {
        // Cannot happen with pictures no larger than a page, but a page that takes nothing would never end.
        DebugOut(TString::Format("TTextureAtlasData::PackPages: no picture fits a %dx%d page; %d left out", width,
                                 height, static_cast<int>(records.size())));
        records.clear();
        return true;
    }
    // The page holds only the rectangle its pictures use.
    width = height = 0;
    for (std::size_t i = 0; i < placed; ++i) {
        width = std::max(width, static_cast<std::uint32_t>(records[i]->placed.right));
        height = std::max(height, static_cast<std::uint32_t>(records[i]->placed.bottom));
    }
    auto giveUp = [&] {
        for (const auto& r : records) ResetPlacement(r.get());
        return false;
    };

    // Composed in the loader's own memory, away from the renderer lock, giving way between pictures.
    std::vector<std::uint32_t> composed(std::size_t{width} * height, 0u);
    const TPagePixels target{composed.data(), static_cast<std::int32_t>(width), static_cast<std::int32_t>(width),
                             static_cast<std::int32_t>(height)};
    for (std::size_t i = 0; i < placed; ++i) {
        if (i > 0 && (!TLoader::YieldPoint() || IsAtlasBuildStopped())) return giveUp();
        TTextureImageInfo& record = *records[i];
        // Decoded here, unless loaded before the build; a device reset since may also have released its pixels.
        const bool decodedHere = record.source->GetLoadState() == kAssetNotLoaded;
        if (decodedHere) record.source->SetLoadState(record.source->Process() ? kAssetLoaded : kAssetFailed);
        if (record.source->GetLoadState() != kAssetLoaded) {
            DebugOut(
                TString::Format("TTextureAtlasData::PackPages: %s did not load; left out of the atlas", record.name));
            record.left = true;
            continue;
        }
        record.Validate();
        TRect source = record.sourceRect;
        if (source.right == 0) {
            source = record.rotated ? TRect(0, 0, Height(&record), Width(&record))
                                    : TRect(0, 0, Width(&record), Height(&record));
        }
        if (record.rotated)
            CopyTurned(record.placed.left, record.placed.top, target, source, *record.source);
        else
            CopyStraight(record.placed.left, record.placed.top, target, source, *record.source);
        // Its pixels are on the page now; should the page be given up, it is decoded again.
        if (decodedHere) {
            record.source->Release();
            record.source->SetLoadState(kAssetNotLoaded);
        }
    }
    Advance(1, 2);

    std::shared_ptr<TTexture> page;
    for (int attempt = 0; !page; ++attempt) {
        if (attempt == kPageAttempts) {
            DebugOut(TString::Format("TTextureAtlasData::PackPages: no %dx%d page after %d attempts; build failed",
                                     width, height, kPageAttempts));
            return giveUp();
        }
        if (attempt > 0) {
            host::SleepMs(1);
            if (IsAtlasBuildStopped()) return giveUp();
        }
        // Not cleared: every pixel is written from the composed copy below.
        page = TSurfaceTexture::Create(width, height, true, 0, true, false);
    }
    // One write of the whole page; storage the device guards itself takes no renderer lock for it.
    TTextureData* storage = ResolveSurfaceTexture(page)->GetData();
    const bool written =
        storage->HasStorage() && storage->WritePixels(width, height, reinterpret_cast<std::uint8_t*>(composed.data()));
    if (written) TSurfaceTexture::QueueUpload(ResolveSurfaceTexture(page));
    {
        std::lock_guard<std::mutex> guard(published);
        pages.push_back(page);
    }
    // Made while the device was lost: the reset that follows writes the pixels in.
    savedPixels.resize(pages.size());
    if (!written) savedPixels.back() = std::move(composed);

    // Only now that the page has its pixels do its pictures become visible.
    std::vector<std::shared_ptr<TTexture>> made;
    for (std::size_t i = 0; i < placed; ++i) {
        TTextureImageInfo& record = *records[i];
        if (std::shared_ptr<TTexture> proxy =
                record.left ? nullptr
                            : TProxyTexture::Create(RemoveAssetOptions(record.name, kAtlasSourceOptions), record.placed,
                                                    page, record.rotated))
            made.push_back(std::move(proxy));
        for (auto it = sharedFrames.begin(); it != sharedFrames.end();) {
            if (it->second != &record) {
                ++it;
                continue;
            }
            if (std::shared_ptr<TTexture> proxy =
                    record.left ? nullptr
                                : TProxyTexture::Create(RemoveAssetOptions(it->first->name, kAtlasSourceOptions),
                                                        record.placed, page, record.rotated))
                made.push_back(std::move(proxy));
            it = sharedFrames.erase(it);
        }
        Advance(1, 1);
    }
    {
        std::lock_guard<std::mutex> guard(published);
        proxies.insert(proxies.end(), made.begin(), made.end());
    }
    // The records go, and with them the last references to source pictures nothing else holds.
    records.erase(records.begin(), records.begin() + static_cast<std::ptrdiff_t>(placed));
    return true;
}

void TTextureAtlasData::CopyPixelsRotated(std::int32_t x, std::int32_t y, const std::shared_ptr<TTexture>& page,
                                          const TRect& sourceRect, const std::shared_ptr<TTexture>& source) {
    if (!page || !source) return;
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!page->Lock(&pixels, &pitch, 0)) return;
    CopyTurned(x, y,
               TPagePixels{pixels, pitch, static_cast<std::int32_t>(page->GetWidth()),
                           static_cast<std::int32_t>(page->GetHeight())},
               sourceRect, *source);
    page->Unlock();
}

}  // namespace TS50
