/*
 * Loads an image file, with an optional mask, into texture storage made by an installed factory.
 * Load turns the options after '?' into flags, resolves the name to a file, decodes it by
 * extension and merges the mask into the alpha bytes before it creates the storage and writes the
 * pixels. FindTextureFile does the name lookup for Load and for ProbeTextureSize, which reads a
 * size without decoding the picture. The decoded buffer belongs to Load until it is freed or
 * becomes the kept copy.
 */
#include "core/render/texturedata.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "core/asset/asset.h"
#include "core/base/debuglog.h"
#include "core/base/failure.h"
#include "core/base/settings.h"
#include "core/file/file.h"
#include "core/image/imagefile.h"
#include "core/render/texture.h"

namespace TS50 {

namespace {

// Set by the main thread before the loader starts; read by any thread that makes a texture.
std::atomic<TTextureDataFactory> gTextureDataFactory{nullptr};

bool EndsWith(const std::string& text, const char* tail) {
    const std::size_t n = std::char_traits<char>::length(tail);
    // The length test comes first because the subtraction is unsigned and would wrap for a text
    // shorter than the tail.
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Copies the mask's red channel into the image's alpha over the rectangle both cover.
void MergeMask(std::uint8_t* image, std::uint32_t imageWidth, std::uint32_t imageHeight, const std::uint8_t* mask,
               std::uint32_t maskWidth, std::uint32_t maskHeight) {
    // Pixels outside the common area keep their alpha: a mask 32 wide on an image 64 wide changes
    // columns 0 to 31 only.
    const std::uint32_t rows = std::min(imageHeight, maskHeight), columns = std::min(imageWidth, maskWidth);
    for (std::uint32_t y = 0; y < rows; ++y) {
        std::uint8_t* to = image + std::size_t{y} * imageWidth * 4;
        const std::uint8_t* from = mask + std::size_t{y} * maskWidth * 4;
        // Four bytes per pixel with red at offset 2 and alpha at offset 3, so for x = 5 byte 22 of
        // the mask row goes to byte 23 of the image row.
        for (std::uint32_t x = 0; x < columns; ++x) to[x * 4 + 3] = from[x * 4 + 2];
    }
}

// The loader thread loads a texture under its own name while the main thread may copy it (GetName): the field is
// written only when it really changes, never assigned to itself.
void SetIfChanged(TString& field, const TString& value) {
    // The lengths are compared before the bytes, so memcmp does not read past the shorter string.
    const bool same = &field == &value || (field.ByteLength() == value.ByteLength() &&
                                           std::memcmp(field.CStr(), value.CStr(), value.ByteLength()) == 0);
    if (!same) field = value;
}

}  // namespace

TTextureData::~TTextureData() = default;

void SetTextureDataFactory(TTextureDataFactory factory) { gTextureDataFactory.store(factory); }

std::unique_ptr<TTextureData> NewTextureData() {
    const TTextureDataFactory factory = gTextureDataFactory.load();
    // There is no built-in storage to fall back on, so the factory must be installed before the
    // first texture is made.
    if (!factory) AbortMissingPart("No texture storage installed: call SetTextureDataFactory first.");
    return factory();
}

bool TTextureData::LoadPvr(const TString& colorName, const TString& alphaName) {
    DebugOut(TString::Format("PVR textures can not be loaded on devices other than iPhone. Color = %s\tAlpha = %s",
                             colorName, alphaName));
    return false;
}

TString FindTextureFile(const TString& name) {
    const std::string text = name.CStr();
    const std::size_t mark = text.find('?');
    const std::string base = text.substr(0, mark);
    const std::string options = mark == std::string::npos ? std::string() : text.substr(mark);
    static const char* const kExtensions[] = {".pvr", ".jpg", ".png", ".jp2"};
    // A name that exists as it stands must already end in a known extension. An existing file of
    // another type gives an empty answer, and no extension is appended to it.
    if (FileExists(TString(base.c_str()))) {
        for (const char* extension : kExtensions)
            if (EndsWith(base, extension)) return name;
        return TString();
    }
    // The order decides which file wins: for "ui/button?slow" with both button.jpg and button.png
    // present, the answer is "ui/button.jpg?slow".
    for (const char* extension : kExtensions) {
        const std::string candidate = base + extension;
        if (FileExists(TString(candidate.c_str()))) return TString((candidate + options).c_str());
    }
    return TString();
}

bool ProbeTextureSize(const TString& textureName, std::uint32_t* width, std::uint32_t* height) {
    *width = *height = 0;
    // The options are stripped because the result is opened as a file, and FindTextureFile would
    // put them back at the end.
    const std::string file = FindTextureFile(StripAssetOptions(textureName)).CStr();
    // No size is read for .pvr files. The caller gets false and both sizes 0, which the atlas
    // build treats as a picture that did not load.
    if (file.empty() || Contains(file, ".pvr")) return false;
    return ReadImageSize(TString(file.c_str()), width, height);
}

bool TTextureData::Load(const TString& textureName, const TString& maskNameIn) {
    const std::string text = textureName.CStr();
    const std::size_t mark = text.find('?');
    const std::string options = mark == std::string::npos ? std::string() : text.substr(mark);
    bool hasMask = maskNameIn.IsNotEmpty();
    TString requestedMask = maskNameIn;
    bool noalphaSeen = false;

    if (Contains(options, "slow") || Contains(options, "simple")) flags |= kSlow;
    if (Contains(options, "norotate")) flags2 |= kNoRotate;
    // Has to be tested before "alpha", since "noalpha" contains that word. Clearing kAlphaFromFile
    // as well stops the decoded file from switching alpha on again.
    if (Contains(options, "noalpha")) {
        flags &= ~(kAlpha | kAlphaFromFile);
        noalphaSeen = true;
    } else if (Contains(options, "alpha")) {
        flags = (flags | kAlpha) & ~kAlphaFromFile;
    }
    if (Contains(options, "mipmap")) flags |= kMipmaps;
    const std::size_t maskOption = options.find("mask=");
    if (maskOption != std::string::npos) {
        // Skips the five characters of "mask=" and reads up to the next ',' or '?', or to the end.
        // In "?slow,mask=ui/m.png,mipmap" the option is found at 6, the value starts at 11 and is
        // "ui/m.png".
        const std::size_t start = maskOption + 5;
        const std::string value = options.substr(start, options.find_first_of(",?", start) - start);
        if (!IsAssetTreePath(value)) {  // a mask named in the options is read as a second file
            DebugOut(TString::Format("Texture %s: refused mask %s outside the asset tree", textureName,
                                     TString(value.c_str())));
            return false;
        }
        // A mask named in the options turns alpha on even when "noalpha" was given too, and it
        // replaces the mask passed as an argument.
        flags = (flags | kAlpha) & ~kAlphaFromFile;
        hasMask = true;
        requestedMask = TString(value.c_str());
    }

    // Both files are looked up before anything is decoded, so a missing one can return without
    // pixels to free.
    const TString file = FindTextureFile(TString(text.substr(0, mark).c_str()));
    if (file.IsEmpty()) return false;
    TString maskFile;
    if (hasMask) {
        maskFile = FindTextureFile(requestedMask);
        if (maskFile.IsEmpty()) return false;
    }

    const std::string fileText = file.CStr();
    std::uint8_t* pixels = nullptr;
    std::uint32_t w = 0, h = 0;
    bool fileAlpha = false;
    if (Contains(fileText, ".pvr")) {
        // The names are set before the call because its result is returned directly, without
        // reaching the assignments further down.
        SetIfChanged(name, textureName);
        maskName = maskFile;
        return LoadPvr(file, maskFile);
    } else if (Contains(fileText, ".png")) {
        if (!ReadPng(file, &pixels, &w, &h, &fileAlpha)) return false;
        // Alpha follows the file only while no option has decided it; the options above clear
        // kAlphaFromFile.
        if (flags & kAlphaFromFile) flags = fileAlpha ? (flags | kAlpha) : (flags & ~kAlpha);
    } else if (Contains(fileText, ".jpg")) {
        const std::string base2 = fileText.substr(0, fileText.rfind(".jpg"));
        const TString companion((base2 + ".mask.png").c_str());
        // A mask lying beside the picture is used when none was asked for: "ui/photo.jpg" takes
        // "ui/photo.mask.png". With "noalpha" its values are still merged, but the alpha flag
        // stays off.
        if (!hasMask && FileExists(companion)) {
            flags = noalphaSeen ? (flags & ~kAlpha) : (flags | kAlpha);
            maskFile = companion;
            hasMask = true;
        }
        if (!ReadJpeg(file, &pixels, &w, &h)) return false;
    } else if (Contains(fileText, ".jp2")) {
        if (!ReadJp2(file, &pixels, &w, &h, &fileAlpha)) return false;
        if (flags & kAlphaFromFile) flags = fileAlpha ? (flags | kAlpha) : (flags & ~kAlpha);
        flags |= kKeepPixels;
    } else {
        return false;
    }

    // From here on the decoded pixels are owned by this function, so each failing return has to
    // free them first.
    if (hasMask) {
        const std::string maskText = maskFile.CStr();
        std::uint8_t* mask = nullptr;
        std::uint32_t mw = 0, mh = 0;
        bool decoded = true;
        if (Contains(maskText, ".png"))
            decoded = ReadPng(maskFile, &mask, &mw, &mh, nullptr);
        else if (Contains(maskText, ".jpg"))
            decoded = ReadJpeg(maskFile, &mask, &mw, &mh);
        if (!decoded) {
            FreeDecodedPixels(pixels, file);
            return false;
        }
        if (mask) MergeMask(pixels, w, h, mask, mw, mh);
        // Different sizes are logged but do not fail the load; the overlapping part has been
        // merged.
        if (mw != w || mh != h) {
            DebugOut(TString::Format(
                "ERROR: Attempting to merge two textures that don't have identical dimensions! [%s][%s]\n", textureName,
                maskNameIn));
        }
        FreeDecodedPixels(mask, maskFile);
    }

    // Slow textures are never bound for drawing, so the size limit does not apply to them. A
    // 4096x512 picture fails the load unless it is already slow or the "autoslow" setting makes it
    // so.
    if ((w > TTexture::GetMaxTextureSize() || h > TTexture::GetMaxTextureSize()) && !(flags & kSlow)) {
        if (!GetSettingBool("autoslow")) {
            FreeDecodedPixels(pixels, file);
            return false;
        }
        flags |= kSlow;
    }

    SetIfChanged(name, textureName);
    maskName = maskFile;
    // Storage that cannot be made fails the load; while the device is lost Create answers true and the texture
    // loads again after the reset.
    if (!Create(w, h, false)) {
        DebugOut(TString::Format("Texture %s: no storage for %dx%d pixels", textureName, w, h));
        FreeDecodedPixels(pixels, file);
        return false;
    }
    width = w;
    height = h;
    // Must come before the buffer is given up below, since it reads from it.
    WritePixels(w, h, pixels);
    if (flags & kKeepPixels) {
        // The older copy is freed before the pointer is replaced, or it would leak on a reload.
        // The comparison protects a buffer that is already the kept one.
        if (keptPixels && keptPixels != pixels) FreeDecodedPixels(keptPixels, name);
        keptPixels = pixels;
    } else {
        FreeDecodedPixels(pixels, file);
    }
    return true;
}

}  // namespace TS50
