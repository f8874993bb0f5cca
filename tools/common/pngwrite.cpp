/*
 * Turns a block of ARGB pixels into a PNG held in a string. EncodeArgb sets up libpng with Append
 * as its writer, which adds each piece of output to the string passed as the io pointer. It then
 * reorders one row at a time into a reused buffer and hands it to libpng.
 */
#include "tools/common/pngwrite.h"

#include <png.h>
#include <zlib.h>

#include <csetjmp>
#include <vector>

namespace pngwrite {

namespace {

void Append(png_structp png, png_bytep data, png_size_t length) {
    static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), length);
}

void Flush(png_structp) {}

}  // namespace

std::string EncodeArgb(std::uint32_t width, std::uint32_t height, const std::uint32_t* pixels) {
    std::string out;
    if (width == 0 || height == 0 || !pixels) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return out;
    png_infop info = png_create_info_struct(png);
    std::vector<png_byte> row(std::size_t{width} * 4);
    // libpng reports errors by jumping back here, so row is built before this point. The partial
    // output is dropped and an empty string returned.
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, info ? &info : nullptr);
        return std::string();
    }
    png_set_write_fn(png, &out, Append, Flush);
    png_set_compression_level(png, Z_DEFAULT_COMPRESSION);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < height; ++y) {
        const std::uint32_t* source = pixels + std::size_t{y} * width;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint32_t p = source[x];
            // 0xFF336699 becomes the bytes 33 66 99 FF, whatever the machine's byte order.
            row[x * 4 + 0] = static_cast<png_byte>(p >> 16);
            row[x * 4 + 1] = static_cast<png_byte>(p >> 8);
            row[x * 4 + 2] = static_cast<png_byte>(p);
            row[x * 4 + 3] = static_cast<png_byte>(p >> 24);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace pngwrite
