/*
 * Converts images between the engine's four-byte pixels and the layout of a locked Direct3D
 * surface, in both directions. Each direction looks up the format's channel masks, refuses formats
 * without an entry and regions that do not fit, then picks a row loop compiled for 2, 3 or 4 bytes
 * per pixel. Writing goes through placers that move a byte into its field, reading through takers
 * that move the field back to a byte. Nothing is kept between calls, and the caller does the
 * locking and unlocking.
 */
#include "platform/render/pixelformat.h"

#include <cstring>

#include "core/base/debuglog.h"

namespace TS50 {

using namespace host;

// The masks apply to the pixel as an integer with its first memory byte lowest, so the 0xFF of
// A8R8G8B8 blue is byte 0. An alpha mask of 0 marks a format without an alpha field. Both
// converters test for bits 0 before using the masks, so a new format needs only a new case here,
// provided it has 16, 24 or 32 bits.
TFormatMasks FormatMasks(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_R8G8B8:
            return {24, 0xFF0000, 0xFF00, 0xFF, 0};
        case D3DFMT_A8R8G8B8:
            return {32, 0xFF0000, 0xFF00, 0xFF, 0xFF000000};
        case D3DFMT_X8R8G8B8:
            return {32, 0xFF0000, 0xFF00, 0xFF, 0};
        case D3DFMT_R5G6B5:
            return {16, 0xF800, 0x07E0, 0x1F, 0};
        case D3DFMT_X1R5G5B5:
            return {16, 0x7C00, 0x03E0, 0x1F, 0};
        case D3DFMT_A1R5G5B5:
            return {16, 0x7C00, 0x03E0, 0x1F, 0x8000};
        case D3DFMT_A4R4G4B4:
            return {16, 0x0F00, 0x00F0, 0x0F, 0xF000};
        case D3DFMT_X4R4G4B4:
            return {16, 0x0F00, 0x00F0, 0x0F, 0};
        case D3DFMT_A2B10G10R10:
            return {32, 0x3FF, 0xFFC00, 0x3FF00000, 0xC0000000};
        case D3DFMT_A8B8G8R8:
            return {32, 0xFF, 0xFF00, 0xFF0000, 0xFF000000};
        case D3DFMT_X8B8G8R8:
            return {32, 0xFF, 0xFF00, 0xFF0000, 0};
        case D3DFMT_A2R10G10B10:
            return {32, 0x3FF00000, 0xFFC00, 0x3FF, 0xC0000000};
        default:
            return {0, 0, 0, 0, 0};
    }
}

int CountBits(std::uint32_t mask) {
    int n = 0;
    // Each step clears the lowest set bit, so the loop runs once per set bit: 0x07E0 takes six
    // rounds.
    for (; mask; mask &= mask - 1) ++n;
    return n;
}

int LowestBitIndex(std::uint32_t mask) {
    // Without this exit the loop below would never end for 0, since no shift would bring up a set
    // bit.
    if (!mask) return 0;
    int i = 0;
    while (!(mask & 1u)) {
        mask >>= 1;
        ++i;
    }
    return i;
}

namespace {

// A byte placed into one field. Narrow fields keep the byte's top bits; wide fields repeat its top bits below
// it, so 255 fills the field.
struct TPlacer {
    std::uint32_t mask;
    int low;
    int width;

    explicit TPlacer(std::uint32_t m) : mask(m), low(LowestBitIndex(m)), width(CountBits(m)) {}
    std::uint32_t Place(std::uint32_t b) const {
        if (!mask) return 0;
        // In a 5-bit field 200 becomes 200 >> 3 = 25. In a 10-bit field 255 becomes 1020 | 3 =
        // 1023, and 128 becomes 512 | 2 = 514. The wide branch expects b to be at most 255 and the
        // field at most 16 bits.
        std::uint32_t v = width <= 8 ? b >> (8 - width) : (b << (width - 8)) | (b >> (16 - width));
        return (v << low) & mask;
    }
};

// One field read back as a byte whose bit 7 is the field's top bit.
struct TTaker {
    std::uint32_t mask;
    int shift;

    // The distance from the field's top bit to bit 7. Red of R5G6B5 starts at bit 11 and is 5
    // wide, giving 8, a right shift; blue starts at bit 0, giving -3, a left shift that turns 31
    // into 248. A zero mask gives -8 and reads as 0.
    explicit TTaker(std::uint32_t m) : mask(m), shift(LowestBitIndex(m) + CountBits(m) - 8) {}
    std::uint8_t Take(std::uint32_t pixel) const {
        const std::uint32_t field = pixel & mask;
        return static_cast<std::uint8_t>(shift >= 0 ? field >> shift : field << -shift);
    }
};

template <int Bytes>
void StorePixel(std::uint8_t* at, std::uint32_t value) {
    // Copying bytes instead of writing through a cast pointer puts no alignment demand on the row
    // address.
    if constexpr (Bytes == 2) {
        const auto v = static_cast<std::uint16_t>(value);
        std::memcpy(at, &v, 2);
    } else if constexpr (Bytes == 3) {
        at[0] = static_cast<std::uint8_t>(value);
        at[1] = static_cast<std::uint8_t>(value >> 8);
        at[2] = static_cast<std::uint8_t>(value >> 16);
    } else {
        std::memcpy(at, &value, 4);
    }
}

template <int Bytes>
std::uint32_t LoadPixel(const std::uint8_t* at) {
    if constexpr (Bytes == 2) {
        std::uint16_t v;
        std::memcpy(&v, at, 2);
        return v;
    } else if constexpr (Bytes == 3) {
        return at[0] | (at[1] << 8) | (static_cast<std::uint32_t>(at[2]) << 16);
    } else {
        std::uint32_t v;
        std::memcpy(&v, at, 4);
        return v;
    }
}

// Everything about the format that the row loops need, worked out once per image. fullAlpha is the
// whole alpha mask, so with alpha off each pixel gets all alpha bits set, or none where the format
// has no alpha field.
struct TConvertPlan {
    TPlacer red, green, blue, alpha;
    bool useAlpha;
    std::uint32_t fullAlpha;
    bool identity;

    // For R5G6B5 the bytes 255, 128, 0 give blue 31 and green 32 << 5, together 0x41F.
    std::uint32_t Pack(const std::uint8_t* bgra) const {
        return red.Place(bgra[2]) | green.Place(bgra[1]) | blue.Place(bgra[0]) |
               (useAlpha ? alpha.Place(bgra[3]) : fullAlpha);
    }
};

// One destination row from one source row, plus the padding pixel when the surface is wider.
template <int Bytes>
void ConvertRow(const TConvertPlan& plan, const std::uint8_t* source, std::uint8_t* row, std::uint32_t width,
                bool padColumn) {
    // Outlives the loop so that the padding column can store the last packed pixel again. This
    // relies on width being at least 1, which FitsSurface checks; the plain copy's width - 1 needs
    // it too.
    std::uint32_t value = 0;
    if (Bytes == 4 && plan.identity) {
        // Same layout as the source: a plain copy, not a pack per pixel.
        std::memcpy(row, source, static_cast<std::size_t>(width) * 4);
        if (padColumn) std::memcpy(row + static_cast<std::size_t>(width) * 4, source + (width - 1) * 4, 4);
        return;
    }
    for (std::uint32_t x = 0; x < width; ++x) {
        value = plan.Pack(source + x * 4);
        StorePixel<Bytes>(row + static_cast<std::size_t>(x) * Bytes, value);
    }
    if (padColumn) StorePixel<Bytes>(row + static_cast<std::size_t>(width) * Bytes, value);
}

// A 100 x 60 image on a 128 x 128 surface fills columns 0-99 and rows 0-59; column 100 repeats
// column 99 and row 60 repeats row 59, corner included. The rest of the surface keeps its old
// contents.
template <int Bytes>
void ConvertAll(const TConvertPlan& plan, const D3DLOCKED_RECT& locked, const D3DSURFACE_DESC& desc,
                std::uint32_t width, std::uint32_t height, const std::uint8_t* pixels) {
    auto* memory = static_cast<std::uint8_t*>(locked.pBits);
    const bool padColumn = width < desc.Width;
    const std::size_t sourcePitch = static_cast<std::size_t>(width) * 4;
    for (std::uint32_t y = 0; y < height; ++y)
        ConvertRow<Bytes>(plan, pixels + y * sourcePitch, memory + static_cast<std::size_t>(y) * locked.Pitch, width,
                          padColumn);
    // Converts the last source row a second time rather than reading it back from the locked
    // memory.
    if (height < desc.Height)
        ConvertRow<Bytes>(plan, pixels + (height - 1) * sourcePitch,
                          memory + static_cast<std::size_t>(height) * locked.Pitch, width, padColumn);
}

// Output rows are packed with no gap, whatever the surface's pitch. A null alpha taker writes 255.
template <int Bytes>
void ExtractAll(const TTaker& red, const TTaker& green, const TTaker& blue, const TTaker* alpha,
                const D3DLOCKED_RECT& locked, std::uint32_t width, std::uint32_t height, std::uint8_t* pixels) {
    const auto* memory = static_cast<const std::uint8_t*>(locked.pBits);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint8_t* row = memory + static_cast<std::size_t>(y) * locked.Pitch;
        std::uint8_t* out = pixels + static_cast<std::size_t>(y) * width * 4;
        for (std::uint32_t x = 0; x < width; ++x, out += 4) {
            const std::uint32_t pixel = LoadPixel<Bytes>(row + static_cast<std::size_t>(x) * Bytes);
            out[0] = blue.Take(pixel);
            out[1] = green.Take(pixel);
            out[2] = red.Take(pixel);
            out[3] = alpha ? alpha->Take(pixel) : 0xFF;
        }
    }
}

// The region must lie inside the surface and every row must fit its pitch.
bool FitsSurface(const D3DLOCKED_RECT& locked, const D3DSURFACE_DESC& desc, std::uint32_t width, std::uint32_t height,
                 std::uint32_t bits) {
    // The pitch is held against the full surface width, not the region's, which leaves room for
    // the padding column. Its sign is tested before the cast, as a negative pitch would turn into
    // a huge unsigned number. The product is formed in 64 bits so it cannot wrap.
    return locked.pBits && width > 0 && height > 0 && width <= desc.Width && height <= desc.Height &&
           locked.Pitch > 0 && static_cast<std::uint64_t>(locked.Pitch) >= std::uint64_t{desc.Width} * (bits / 8);
}

}  // namespace

bool ConvertToDeviceFormat(const D3DLOCKED_RECT& locked, const D3DSURFACE_DESC& desc, std::uint32_t width,
                           std::uint32_t height, bool alpha, const std::uint8_t* pixels) {
    const TFormatMasks masks = FormatMasks(desc.Format);
    if (masks.bits == 0) {
        DebugOut(
            TString::Format("ConvertToDeviceFormat Encountered unknown format: %d", static_cast<int>(desc.Format)));
        return false;
    }
    if (!pixels || !FitsSurface(locked, desc, width, height, masks.bits)) {
        DebugOut(TString::Format("ConvertToDeviceFormat: %u x %u pixels do not fit the %u x %u surface", width, height,
                                 desc.Width, desc.Height));
        return false;
    }
    // The plain copy is valid only with alpha on: with alpha off the source's alpha bytes must be
    // replaced by full alpha, so even A8R8G8B8 is packed pixel by pixel.
    const TConvertPlan plan{TPlacer(masks.red),
                            TPlacer(masks.green),
                            TPlacer(masks.blue),
                            TPlacer(masks.alpha),
                            alpha,
                            masks.alpha,
                            desc.Format == D3DFMT_A8R8G8B8 && alpha};
    // Bits 0 was turned away above, so the default case is the 32-bit layouts.
    switch (masks.bits) {
        case 16:
            ConvertAll<2>(plan, locked, desc, width, height, pixels);
            break;
        case 24:
            ConvertAll<3>(plan, locked, desc, width, height, pixels);
            break;
        default:
            ConvertAll<4>(plan, locked, desc, width, height, pixels);
            break;
    }
    return true;
}

// Not an exact inverse of ConvertToDeviceFormat for narrow fields: through 5 bits, 205 is stored
// as 25 and comes back as 200. The padding column and row are not read unless the caller's width
// and height include them.
bool ExtractSurface(const D3DSURFACE_DESC& desc, std::uint32_t width, std::uint32_t height, bool alpha,
                    std::uint8_t* pixels, const D3DLOCKED_RECT& locked) {
    const TFormatMasks masks = FormatMasks(desc.Format);
    if (masks.bits == 0) {
        DebugOut(TString::Format("ExtractSurface Encountered unknown format: %d", static_cast<int>(desc.Format)));
        return false;
    }
    if (!pixels || !FitsSurface(locked, desc, width, height, masks.bits)) {
        DebugOut(TString::Format("ExtractSurface: %u x %u pixels do not fit the %u x %u surface", width, height,
                                 desc.Width, desc.Height));
        return false;
    }
    const TTaker red(masks.red), green(masks.green), blue(masks.blue), alphaField(masks.alpha);
    // The 24-bit layout has no alpha field, so it reads as opaque even with alpha on.
    const TTaker* alphaTaker = alpha && masks.bits != 24 ? &alphaField : nullptr;
    switch (masks.bits) {
        case 16:
            ExtractAll<2>(red, green, blue, alphaTaker, locked, width, height, pixels);
            break;
        case 24:
            ExtractAll<3>(red, green, blue, alphaTaker, locked, width, height, pixels);
            break;
        default:
            ExtractAll<4>(red, green, blue, alphaTaker, locked, width, height, pixels);
            break;
    }
    return true;
}

}  // namespace TS50
