#pragma once

#include <cstdint>

#include "host/d3d9/types.h"

namespace TS50 {

// Bit layout of a device surface format: bits per pixel and the mask of each channel. bits 0 means the engine
// cannot convert the format.
struct TFormatMasks {
    std::uint32_t bits;
    std::uint32_t red, green, blue, alpha;
};

// The layouts of the formats the engine converts (the 24-, 32- and 16-bit RGB families); every other format,
// palettes and A8R3G3B2 included, answers bits 0.
TFormatMasks FormatMasks(host::D3DFORMAT format);

// Number of set bits of a mask.
int CountBits(std::uint32_t mask);
// Index of the lowest set bit; 0 for 0.
int LowestBitIndex(std::uint32_t mask);

// Writes width x height engine pixels (bytes blue, green, red, alpha; rows of exactly width pixels) into a locked
// surface of the described format. With alpha off every pixel gets the format's full alpha. Where the image is
// narrower or shorter than the surface, one extra column and one extra row repeat the last ones, so filtering at
// the edge does not pull in garbage. Channels are narrowed to 4-, 5- and 6-bit fields and widened to 10-bit
// fields. Fails, writing nothing, for an unknown format or an image larger than the surface.
bool ConvertToDeviceFormat(const host::D3DLOCKED_RECT& locked, const host::D3DSURFACE_DESC& desc, std::uint32_t width,
                           std::uint32_t height, bool alpha, const std::uint8_t* pixels);

// Reads width x height pixels of a locked surface into engine pixels (rows of exactly width pixels). Each field's
// top bit lands on bit 7 (a 5-bit 31 reads 248). Alpha comes from the alpha field with alpha on, else 255.
// Fails, logging, for an unknown format or a region larger than the surface.
bool ExtractSurface(const host::D3DSURFACE_DESC& desc, std::uint32_t width, std::uint32_t height, bool alpha,
                    std::uint8_t* pixels, const host::D3DLOCKED_RECT& locked);

}  // namespace TS50
