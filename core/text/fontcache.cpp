#include "core/text/fontcache.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/asset.h"
#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/text/defaultfont.h"
#include "core/text/vecfont.h"

namespace TS50 {
namespace {

using TClock = std::chrono::steady_clock;
// How long a name that did not open is answered from memory, and how many such names are kept.
constexpr auto kMissLifetime = std::chrono::seconds(10);
constexpr std::size_t kMaxMisses = 256;

struct TFontCache {
    std::map<TString, std::unique_ptr<TVtMiniVecFont>> fonts;
    std::map<TString, TClock::time_point> misses;
};

TFontCache& Cache() {
    static TFontCache cache;
    return cache;
}

std::unique_ptr<TVtMiniVecFont> BuiltInFont() {
    return std::make_unique<TVtMiniVecFont>(
        std::vector<std::uint8_t>(kDefaultFontData, kDefaultFontData + kDefaultFontSize));
}

std::unique_ptr<TVtMiniVecFont> FontFromFile(const TString& name) {
    std::string bytes;
    if (!ReadWholeFile(name, bytes)) return nullptr;
    return std::make_unique<TVtMiniVecFont>(std::vector<std::uint8_t>(bytes.begin(), bytes.end()));
}

bool RecentlyMissed(TFontCache& cache, const TString& name) {
    const auto found = cache.misses.find(name);
    if (found == cache.misses.end()) return false;
    if (TClock::now() - found->second < kMissLifetime) return true;
    cache.misses.erase(found);
    return false;
}

void RememberMiss(TFontCache& cache, const TString& name) {
    if (cache.misses.size() >= kMaxMisses) cache.misses.clear();
    cache.misses[name] = TClock::now();
}

}  // namespace

TVtMiniVecFont* GetFont(const TString& requested, TAssetNameSource source) {
    TFontCache& cache = Cache();
    TString name = requested;
    if (source == TAssetNameSource::kData && name != kDefaultFontName && !IsAssetTreePath(name.CStr())) {
        DebugOut(
            TString::Format("Font %s refused: fonts named by text stay inside the asset tree.", EscapeForLog(name)));
        name = kDefaultFontFile;
    }
    const auto found = cache.fonts.find(name);
    if (found != cache.fonts.end()) return found->second.get();
    if (name != kDefaultFontFile && RecentlyMissed(cache, name)) return GetFont(kDefaultFontFile);

    std::unique_ptr<TVtMiniVecFont> font = name == kDefaultFontName ? BuiltInFont() : FontFromFile(name);
    if (!font) {
        if (name != kDefaultFontFile) {
            RememberMiss(cache, name);
            return GetFont(kDefaultFontFile);
        }
        font = BuiltInFont();
    }
    TVtMiniVecFont* result = font.get();
    cache.fonts[name] = std::move(font);
    return result;
}

void ForgetMissingFonts() { Cache().misses.clear(); }

void ClearFontCache() {
    Cache().fonts.clear();
    Cache().misses.clear();
}

}  // namespace TS50
