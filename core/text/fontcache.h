#pragma once

#include <cstddef>

#include "core/asset/assetmanager.h"
#include "core/base/tstring.h"

namespace TS50 {

class TVtMiniVecFont;

// Vector fonts by name, for text layout and drawing. "__DEFAULT" is the built-in font; any other name is a font
// file, read once and kept until ClearFontCache. Fonts are kept by the file a name resolves to, so every spelling
// of one file (names match whatever their case) shares one font. A name that cannot be opened, or names a file
// that holds no usable font, gives "fonts/default.mvec", or the built-in font when that is missing too, so some
// font is always at hand. Misses are remembered for a short while only, so a font file that appears later (a
// download) is found. The cache holds at most kMaxCachedFonts fonts of kMaxCachedFontBytes together; a font past
// that is refused (logged) like a missing one, as handed-out fonts live until ClearFontCache. Names from data
// (markup written by players or servers) must stay inside the asset tree. Main thread only.
constexpr const char* kDefaultFontName = "__DEFAULT";
constexpr const char* kDefaultFontFile = "fonts/default.mvec";
constexpr std::size_t kMaxCachedFonts = 64;
constexpr std::size_t kMaxCachedFontBytes = 32u << 20;

// The font of the name; valid until ClearFontCache. Null only when no font object could be made.
TVtMiniVecFont* GetFont(const TString& name, TAssetNameSource source = TAssetNameSource::kEngine);
// Forgets the names that could not be opened, so the next lookup looks for their files again.
void ForgetMissingFonts();
// Destroys every cached font (platform shutdown).
void ClearFontCache();

}  // namespace TS50
