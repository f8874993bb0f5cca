/*
 * Reads and writes PNG images through libpng, using 4-byte pixels in blue, green, red, alpha
 * order. DecodePng checks the signature itself and then hands a shared context to RunPngDecode,
 * which normalises the different colour types to one layout; EncodePng does the same with
 * RunPngEncode. The callbacks find the stream and the message buffer through that context. The
 * outer functions own all cleanup, so an error jump may leave a holder at any step.
 */
#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "core/base/debuglog.h"
#include "core/image/imagecodec.h"

// libpng reports errors by longjmp. Every function that a longjmp can cross (the setjmp holders and the
// callbacks) keeps only trivially destructible locals, and all state that must survive the jump lives in a
// context owned by the caller of the setjmp holder.

namespace TS50 {
namespace {

// Starts zeroed, so its pointers can be freed at any stage. It serves libpng as both the error
// pointer and the I/O pointer, and each direction sets only its own stream.
struct PngContext {
    png_structp png;
    png_infop info;
    TImageSource* source;
    TImageSink* sink;
    std::uint8_t* pixels;
    png_bytep* rows;
    std::uint32_t width;
    std::uint32_t height;
    bool hasAlpha;
    // Marks a failure that libpng did not report, so that DecodePng does not log an empty message.
    bool sizeRefused;
    bool stopped;  // given way for good: a quiet failure
    char message[160];
};

void PngError(png_structp png, png_const_charp message) {
    auto* context = static_cast<PngContext*>(png_get_error_ptr(png));
    // The last byte is not written and was zero from the start, which keeps a longer message
    // terminated.
    std::strncpy(context->message, message ? message : "", sizeof(context->message) - 1);
    // libpng requires that an error handler does not return; control continues at the setjmp of
    // the running holder.
    png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngRead(png_structp png, png_bytep data, png_size_t length) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    // libpng expects the full length or an error, so a short read ends the decode. The length test
    // comes first to keep the cast lossless.
    if (length > 0xFFFFFFFFu || context->source->Read(data, static_cast<std::uint32_t>(length)) != length)
        png_error(png, "Read Error");
}

void PngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* context = static_cast<PngContext*>(png_get_io_ptr(png));
    // A sink that takes fewer bytes than offered ends the encode in the same way.
    if (length > 0xFFFFFFFFu || context->sink->Write(data, static_cast<std::uint32_t>(length)) != length)
        png_error(png, "Write Error");
}

void PngFlush(png_structp) {}

// libpng calls this after each row. Yield runs only when the row number is a multiple of the band
// size; if it answers false, the flag is set before the jump so that DecodePng fails without a log
// line.
void PngRowDone(png_structp png, png_uint_32 row, int) {
    if (row % TDecodeYieldScope::kRowsPerBand != 0 || TDecodeYieldScope::Yield()) return;
    static_cast<PngContext*>(png_get_error_ptr(png))->stopped = true;
    png_error(png, "stopped");
}

// The setjmp holder of a decode. On success the context holds the pixels.
bool RunPngDecode(PngContext* c, const char* name) {
    if (setjmp(png_jmpbuf(c->png))) return false;

    png_set_read_fn(c->png, c, PngRead);
    png_set_read_status_fn(c->png, PngRowDone);
    // DecodePng has already consumed the 8 signature bytes, so libpng must not look for them
    // again.
    png_set_sig_bytes(c->png, 8);
    // Makes png_read_info itself refuse an oversized side, before the check of the whole size
    // below.
    png_set_user_limits(c->png, kMaxImageSide, kMaxImageSide);
    png_read_info(c->png, c->info);

    const png_uint_32 width = png_get_image_width(c->png, c->info);
    const png_uint_32 height = png_get_image_height(c->png, c->info);
    if (!CheckImageSize(width, height, "ReadPng", name)) {
        c->sizeRefused = true;
        return false;
    }
    // Type and transparency are taken before the transformations, since png_read_update_info
    // changes what the info reports.
    const int colorType = png_get_color_type(c->png, c->info);
    const bool hasTrns = png_get_valid(c->png, c->info, PNG_INFO_tRNS) != 0;

    // The steps below bring every colour type to four 8-bit channels. A 4-bit grey image without
    // transparency is widened to 8 bits, spread to three channels and given a filler byte.
    png_set_strip_16(c->png);
    if (colorType == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(c->png);
    if (colorType == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(c->png);
    if (hasTrns) png_set_tRNS_to_alpha(c->png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(c->png);
    // The opaque filler is added only where neither an alpha channel nor a tRNS chunk supplies the
    // fourth byte.
    if (!(colorType & PNG_COLOR_MASK_ALPHA) && !hasTrns) png_set_filler(c->png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(c->png);
    double fileGamma = 0;
    // The correction follows the product of the two values: a file gamma of 0.45455 times 2.2 is
    // about 1, which leaves the samples practically unchanged.
    if (png_get_gAMA(c->png, c->info, &fileGamma)) png_set_gamma(c->png, 2.2, fileGamma);
    // Lets png_read_image run all the passes of an interlaced file.
    png_set_interlace_handling(c->png);
    // Applies the requested transformations to the info, so the row size tested below is that of
    // the output.
    png_read_update_info(c->png, c->info);

    c->hasAlpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    // The palette type has no alpha bit of its own, so the updated info is asked; it shows alpha
    // when transparency was expanded.
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        c->hasAlpha = (png_get_color_type(c->png, c->info) & PNG_COLOR_MASK_ALPHA) != 0;

    // Every path above must end in 4 bytes per pixel; anything else would overrun the rows.
    if (png_get_rowbytes(c->png, c->info) != static_cast<png_size_t>(width) * 4)
        png_error(c->png, "unexpected row size");

    // png_read_image fills every row, so the block needs no clearing first.
    c->pixels = static_cast<std::uint8_t*>(std::malloc(static_cast<std::size_t>(width) * height * 4));
    c->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    // Either block may be the one that failed. Both are already in the context, so DecodePng frees
    // whatever was allocated.
    if (!c->pixels || !c->rows) png_error(c->png, "Visual PNG: out of memory");
    for (png_uint_32 y = 0; y < height; ++y) c->rows[y] = c->pixels + static_cast<std::size_t>(y) * width * 4;
    png_read_image(c->png, c->rows);
    // Reads on to the closing chunk, so a file cut off after its last row still fails.
    png_read_end(c->png, nullptr);
    c->width = width;
    c->height = height;
    return true;
}

bool RunPngEncode(PngContext* c, std::uint32_t width, std::uint32_t height, std::uint32_t pitchBytes,
                  const std::uint8_t* pixels) {
    if (setjmp(png_jmpbuf(c->png))) return false;

    png_set_write_fn(c->png, c, PngWrite, PngFlush);
    png_set_IHDR(c->png, c->info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // Screenshots are written while the game runs (the walk takes hundreds): a light deflate over one cheap row
    // filter encodes about four times faster than the defaults for files about a third larger.
    png_set_compression_level(c->png, 3);
    // Must be set before the image rows are written, as must the compression level.
    png_set_filter(c->png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
    png_write_info(c->png, c->info);
    // The caller's rows hold blue first, while the file stores red first.
    png_set_bgr(c->png);
    c->rows = static_cast<png_bytep*>(std::malloc(sizeof(png_bytep) * height));
    if (!c->rows) png_error(c->png, "Visualpng: Out of memory");
    // Row pointers step by the pitch, so padding at the end of a row is skipped.
    for (std::uint32_t y = 0; y < height; ++y)
        c->rows[y] = const_cast<png_bytep>(pixels + static_cast<std::size_t>(y) * pitchBytes);
    png_write_image(c->png, c->rows);
    png_write_end(c->png, nullptr);
    return true;
}

}  // namespace

bool DecodePng(TImageSource& source, const char* name, std::uint8_t** pixels, std::uint32_t* width,
               std::uint32_t* height, bool* hasAlpha) {
    *pixels = nullptr;
    *width = 0;
    *height = 0;
    if (hasAlpha) *hasAlpha = false;

    png_byte signature[8];
    if (source.Read(signature, 8) != 8 || png_sig_cmp(signature, 0, 8) != 0) {
        DebugOut(TString::Format("ReadPng: %s: not a PNG file", name));
        return false;
    }

    // Lives in this frame, not in the holder's, so its values stay valid after a jump.
    PngContext context{};
    context.source = &source;
    context.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &context, PngError, PngWarning);
    if (!context.png) return false;
    context.info = png_create_info_struct(context.png);
    const bool ok = context.info && RunPngDecode(&context, name);
    // The row table is needed only during the decode and is freed either way; the pixels pass to
    // the caller on success.
    std::free(context.rows);
    png_destroy_read_struct(&context.png, context.info ? &context.info : nullptr, nullptr);
    if (!ok) {
        std::free(context.pixels);
        if (!context.sizeRefused && !context.stopped)
            DebugOut(TString::Format("ReadPng: %s: %s", name, context.message));
        return false;
    }
    *pixels = context.pixels;
    *width = context.width;
    *height = context.height;
    if (hasAlpha) *hasAlpha = context.hasAlpha;
    return true;
}

bool EncodePng(TImageSink& sink, const char* name, std::uint32_t width, std::uint32_t height, std::uint32_t pitchBytes,
               const std::uint8_t* pixels) {
    // Dividing keeps the test free of overflow: a width of 100 needs a pitch of at least 400.
    if (!pixels || width == 0 || height == 0 || pitchBytes / 4 < width) {
        DebugOut(
            TString::Format("WritePng: %s: nothing to write (%u x %u, pitch %u)", name, width, height, pitchBytes));
        return false;
    }
    PngContext context{};
    context.sink = &sink;
    context.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &context, PngError, PngWarning);
    if (!context.png) return false;
    context.info = png_create_info_struct(context.png);
    // If the info struct could not be made, the encode is skipped and cleanup still runs.
    const bool ok = context.info && RunPngEncode(&context, width, height, pitchBytes, pixels);
    std::free(context.rows);
    png_destroy_write_struct(&context.png, context.info ? &context.info : nullptr);
    if (!ok) DebugOut(TString::Format("WritePng: %s: %s", name, context.message));
    return ok;
}

}  // namespace TS50
