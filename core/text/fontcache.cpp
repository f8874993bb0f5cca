#include "core/text/fontcache.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/asset.h"
#include "core/base/clock.h"
#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/file/filenames.h"
#include "core/text/defaultfont.h"
#include "core/text/vecfont.h"

namespace TS50 {
namespace {

// How long (engine milliseconds) a name that did not give a font is answered from memory, and how many such names
// are kept.
constexpr std::int32_t kMissLifetimeMs = 10000;
constexpr std::size_t kMaxMisses = 256;
// Spellings remembered with the file they name; past this the memory starts afresh (the fonts stay).
constexpr std::size_t kMaxSpellings = 4096;
// The cache key of the built-in font; no resolved file gives it, as their keys start with a kind letter.
constexpr const char* kBuiltInKey = "*built-in";

struct TFontCache {
    // Keyed by the file a name resolved to, so every spelling of one file shares one font.
    std::map<TString, std::unique_ptr<TVtMiniVecFont>, TByteOrder> fonts;
    std::size_t bytes = 0;
    std::map<TString, TString, TByteOrder> spellings;
    std::map<TString, std::uint32_t, TByteOrder> misses;  // engine time of the miss
};

TFontCache& Cache() {
    static TFontCache cache;
    return cache;
}

std::unique_ptr<TVtMiniVecFont> BuiltInFont() {
    return std::make_unique<TVtMiniVecFont>(
        std::vector<std::uint8_t>(kDefaultFontData, kDefaultFontData + kDefaultFontSize));
}

// Where the name's bytes live, as a key: the locator's kind, then its text form.
TString FileKey(const TFileLocator& where) {
    return TString::Format("%d%s", static_cast<int>(where.kind), where.ToString());
}

// The font in the named file; null (logged) when the file is too large for the cache's room or holds no usable
// font. Only the first bytes of a file that is not a font are read.
std::unique_ptr<TVtMiniVecFont> FontFromFile(const TString& name, std::size_t room) {
    TFile file;
    if (!file.Open(name, kFileRead)) return nullptr;
    const std::size_t size = file.Size();
    char magic[4] = {};
    if (size < sizeof magic || file.Read(magic, sizeof magic) != sizeof magic ||
        std::memcmp(magic, "MVC4", sizeof magic) != 0) {
        DebugOut(TString::Format("Font %s refused: it is not a vector font.", EscapeForLog(name)));
        return nullptr;
    }
    if (size > room) {
        DebugOut(TString::Format("Font %s refused: the font cache has no room for its %lu bytes.", EscapeForLog(name),
                                 static_cast<unsigned long>(size)));
        return nullptr;
    }
    std::vector<std::uint8_t> image(size);
    file.Seek(0, kSeekStart);
    image.resize(file.Read(image.data(), static_cast<std::uint32_t>(size)));
    auto font = std::make_unique<TVtMiniVecFont>(std::move(image));
    if (font->GetGlyphCount() == 0) {
        DebugOut(TString::Format("Font %s refused: it holds no usable glyphs.", EscapeForLog(name)));
        return nullptr;
    }
    return font;
}

bool RecentlyMissed(TFontCache& cache, const TString& name) {
    const auto found = cache.misses.find(name);
    if (found == cache.misses.end()) return false;
    if (static_cast<std::int32_t>(GetEngineTime() - found->second) < kMissLifetimeMs) return true;
    cache.misses.erase(found);
    return false;
}

void RememberMiss(TFontCache& cache, const TString& name) {
    if (cache.misses.size() >= kMaxMisses) cache.misses.clear();
    cache.misses[name] = GetEngineTime();
}

void RememberSpelling(TFontCache& cache, const TString& name, const TString& key) {
    if (cache.spellings.size() >= kMaxSpellings) cache.spellings.clear();
    cache.spellings[name] = key;
}

TVtMiniVecFont* Keep(TFontCache& cache, const TString& key, std::unique_ptr<TVtMiniVecFont> font, std::size_t bytes) {
    TVtMiniVecFont* result = font.get();
    cache.fonts[key] = std::move(font);
    cache.bytes += bytes;
    return result;
}

TVtMiniVecFont* BuiltIn(TFontCache& cache) {
    const auto found = cache.fonts.find(kBuiltInKey);
    if (found != cache.fonts.end()) return found->second.get();
    return Keep(cache, kBuiltInKey, BuiltInFont(), kDefaultFontSize);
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
    if (name == kDefaultFontName) return BuiltIn(cache);
    const auto spelled = cache.spellings.find(name);
    if (spelled != cache.spellings.end()) {
        const auto found = cache.fonts.find(spelled->second);
        if (found != cache.fonts.end()) return found->second.get();
    }
    const bool isDefault = name == kDefaultFontFile;
    if (!isDefault && RecentlyMissed(cache, name)) return GetFont(kDefaultFontFile);

    const TFileLocator where = ResolveFileName(name, true);
    if (!where.IsEmpty()) {
        const TString key = FileKey(where);
        const auto found = cache.fonts.find(key);
        if (found != cache.fonts.end()) {
            RememberSpelling(cache, name, key);
            return found->second.get();
        }
        const bool full = cache.fonts.size() >= kMaxCachedFonts || cache.bytes >= kMaxCachedFontBytes;
        const std::size_t room = full ? 0 : kMaxCachedFontBytes - cache.bytes;
        if (std::unique_ptr<TVtMiniVecFont> font = FontFromFile(name, room)) {
            RememberSpelling(cache, name, key);
            const std::size_t bytes = font->GetImageSize();
            return Keep(cache, key, std::move(font), bytes);
        }
    }
    if (isDefault) {
        RememberSpelling(cache, name, kBuiltInKey);
        return BuiltIn(cache);
    }
    RememberMiss(cache, name);
    return GetFont(kDefaultFontFile);
}

void ForgetMissingFonts() { Cache().misses.clear(); }

void ClearFontCache() {
    TFontCache& cache = Cache();
    cache.fonts.clear();
    cache.bytes = 0;
    cache.spellings.clear();
    cache.misses.clear();
}

}  // namespace TS50
