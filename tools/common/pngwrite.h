#pragma once

#include <cstdint>
#include <string>

// PNG files for the data tools, written the same way every time: 8-bit RGBA, no time stamp or text chunk, fixed
// compression settings, so that the same pixels always give the same bytes.
namespace pngwrite {

// The PNG of width x height pixels given as 0xAARRGGBB, rows top first; empty when the size is 0 or the encoder
// fails.
std::string EncodeArgb(std::uint32_t width, std::uint32_t height, const std::uint32_t* pixels);

}  // namespace pngwrite
