/*
 * Reads and writes JPEG images through libjpeg, with 4-byte pixels in blue, green, red order on
 * the program's side. DecodeJpeg and EncodeJpeg each allocate a zeroed context, install the error
 * handlers and call a setjmp holder that does the library work. The source and destination
 * callbacks move data in blocks between libjpeg and the image streams. Whether the holder returns
 * or is jumped back into, the outer function destroys the library object and frees the context.
 */
#include <cstddef>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>

#include "core/base/debuglog.h"
#include "core/image/imagecodec.h"

// libjpeg reports fatal errors through error_exit, which longjmps back to the setjmp holder. As with PNG, the
// holders and callbacks keep only trivially destructible locals, and state that outlives a jump lives in a
// context owned by the caller of the holder.

namespace TS50 {
namespace {

constexpr std::size_t kJpegBlock = 4096;
constexpr long kJpegMemoryLimit = 16 * 1024 * 1024;

// The manager must stay the first member: libjpeg hands the callbacks a pointer to it, which they
// cast back to the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    const char* who;
    const char* name;
};

// As with the error struct, the manager has to come first for the cast in the callbacks to hold.
struct JpegSource {
    jpeg_source_mgr manager;
    TImageSource* source;
    JOCTET buffer[kJpegBlock];
};

// The manager comes first here too, for the same cast from info->dest.
struct JpegDestination {
    jpeg_destination_mgr manager;
    TImageSink* sink;
    JOCTET buffer[kJpegBlock];
};

void JpegOutputMessage(j_common_ptr info) {
    char text[JMSG_LENGTH_MAX];
    (*info->err->format_message)(info, text);
    auto* error = reinterpret_cast<JpegError*>(info->err);
    DebugOut(TString::Format("%s: %s: %s", error->who, error->name, text));
}

// libjpeg does not expect this handler to return, so after logging it jumps to the holder's
// setjmp, which then yields 1.
void JpegErrorExit(j_common_ptr info) {
    (*info->err->output_message)(info);
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void SetUpErrors(JpegError* error, const char* who, const char* name) {
    // The standard setup fills in the whole manager, so the two overrides have to follow it.
    jpeg_std_error(&error->manager);
    error->manager.output_message = JpegOutputMessage;
    error->manager.error_exit = JpegErrorExit;
    error->who = who;
    error->name = name;
}

// Nothing to prepare: the zeroed context starts with no bytes in the buffer, which makes libjpeg
// call SourceFill for the first byte.
void SourceInit(j_decompress_ptr) {}

boolean SourceFill(j_decompress_ptr info) {
    auto* src = reinterpret_cast<JpegSource*>(info->src);
    std::uint32_t n = src->source->Read(src->buffer, kJpegBlock);
    if (n == 0) {
        // A cut-short file: end it with a fake end-of-image marker, as libjpeg's own sources do.
        WARNMS(info, JWRN_JPEG_EOF);
        src->buffer[0] = 0xFF;
        src->buffer[1] = JPEG_EOI;
        n = 2;
    }
    // Real data and the fake marker both leave through here, so libjpeg always gets at least one
    // byte and a truncated file can still decode to a picture.
    src->manager.next_input_byte = src->buffer;
    src->manager.bytes_in_buffer = n;
    return TRUE;
}

void SourceSkip(j_decompress_ptr info, long count) {
    auto* src = reinterpret_cast<JpegSource*>(info->src);
    if (count <= 0) return;
    // With 3000 bytes buffered, a skip of 5000 uses them up, refills, and then steps 2000 bytes
    // into the new block. Past the end of the file each refill still brings two bytes, so the loop
    // ends.
    while (count > static_cast<long>(src->manager.bytes_in_buffer)) {
        count -= static_cast<long>(src->manager.bytes_in_buffer);
        SourceFill(info);
    }
    src->manager.next_input_byte += count;
    src->manager.bytes_in_buffer -= static_cast<std::size_t>(count);
}

void SourceTerm(j_decompress_ptr) {}

void DestinationInit(j_compress_ptr info) {
    auto* dest = reinterpret_cast<JpegDestination*>(info->dest);
    dest->manager.next_output_byte = dest->buffer;
    dest->manager.free_in_buffer = kJpegBlock;
}

// libjpeg calls this when the buffer is full and expects the whole block to be written, whatever
// free_in_buffer says. A short write goes to the error exit.
boolean DestinationEmpty(j_compress_ptr info) {
    auto* dest = reinterpret_cast<JpegDestination*>(info->dest);
    if (dest->sink->Write(dest->buffer, kJpegBlock) != kJpegBlock) ERREXIT(info, JERR_FILE_WRITE);
    dest->manager.next_output_byte = dest->buffer;
    dest->manager.free_in_buffer = kJpegBlock;
    return TRUE;
}

void DestinationTerm(j_compress_ptr info) {
    auto* dest = reinterpret_cast<JpegDestination*>(info->dest);
    // Only the used part remains to be written: with 1000 bytes free, that is 3096. A buffer that
    // holds nothing causes no write.
    const auto n = static_cast<std::uint32_t>(kJpegBlock - dest->manager.free_in_buffer);
    if (n && dest->sink->Write(dest->buffer, n) != n) ERREXIT(info, JERR_FILE_WRITE);
}

// Kept on the heap by DecodeJpeg so that its values survive a longjmp. The created flag tells
// whether there is a library object to destroy, and pixels may hold a partly decoded block after a
// failure.
struct JpegDecode {
    jpeg_decompress_struct info;
    JpegError error;
    JpegSource source;
    std::uint8_t* pixels;
    bool created;
};

bool RunJpegDecode(JpegDecode* d) {
    // Must be set before the first libjpeg call, since creation can already fail. A fatal error
    // comes back here with a nonzero value.
    if (setjmp(d->error.jump)) return false;
    jpeg_create_decompress(&d->info);
    d->created = true;
    // The creation call clears the struct apart from its error pointer and sets up mem, so the
    // limit and the source can be assigned only after it.
    d->info.mem->max_memory_to_use = kJpegMemoryLimit;
    d->source.manager.init_source = SourceInit;
    d->source.manager.fill_input_buffer = SourceFill;
    d->source.manager.skip_input_data = SourceSkip;
    d->source.manager.resync_to_restart = jpeg_resync_to_restart;
    d->source.manager.term_source = SourceTerm;
    d->info.src = &d->source.manager;

    jpeg_read_header(&d->info, TRUE);
    if (!CheckImageSize(d->info.image_width, d->info.image_height, d->error.who, d->error.name)) return false;
    // Reading the header chooses a default output format, so the override goes between it and the
    // start of decompression. The BGRA form fills the fourth byte with 0xFF.
    d->info.out_color_space = JCS_EXT_BGRA;
    jpeg_start_decompress(&d->info);
    const JDIMENSION width = d->info.output_width;
    const JDIMENSION height = d->info.output_height;
    // The row addresses below assume 4 bytes per pixel and the size that was checked, so any other
    // layout is refused.
    if (d->info.output_components != 4 || width != d->info.image_width || height != d->info.image_height) return false;
    d->pixels = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(width) * height, 4));
    // Uses the same jump as the library's own errors, so the message is logged as well.
    if (!d->pixels) ERREXIT1(&d->info, JERR_OUT_OF_MEMORY, 0);
    while (d->info.output_scanline < height) {
        JSAMPROW row = d->pixels + static_cast<std::size_t>(d->info.output_scanline) * width * 4;
        jpeg_read_scanlines(&d->info, &row, 1);
        // Yield is asked once per full band of rows; when it answers false the decode is abandoned
        // and DecodeJpeg frees the partial pixels.
        if (d->info.output_scanline % TDecodeYieldScope::kRowsPerBand == 0 && !TDecodeYieldScope::Yield()) return false;
    }
    jpeg_finish_decompress(&d->info);
    return true;
}

struct JpegEncode {
    jpeg_compress_struct info;
    JpegError error;
    JpegDestination destination;
    bool created;
};

bool RunJpegEncode(JpegEncode* e, int quality, std::uint32_t width, std::uint32_t height, std::uint32_t pitchBytes,
                   const std::uint8_t* pixels) {
    if (setjmp(e->error.jump)) return false;
    jpeg_create_compress(&e->info);
    e->created = true;
    e->destination.manager.init_destination = DestinationInit;
    e->destination.manager.empty_output_buffer = DestinationEmpty;
    e->destination.manager.term_destination = DestinationTerm;
    e->info.dest = &e->destination.manager;

    e->info.image_width = width;
    e->info.image_height = height;
    e->info.input_components = 4;
    // The fourth byte of each input pixel is ignored, as JPEG stores no alpha. jpeg_set_defaults
    // derives the file's colour space from this field, so it has to be set first.
    e->info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&e->info);
    jpeg_set_quality(&e->info, quality, TRUE);
    jpeg_start_compress(&e->info, TRUE);
    while (e->info.next_scanline < height) {
        // Rows are pitchBytes apart, which may exceed width times 4. The cast only satisfies
        // libjpeg's signature; the row is read, not changed.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + static_cast<std::size_t>(e->info.next_scanline) * pitchBytes);
        jpeg_write_scanlines(&e->info, &row, 1);
    }
    // Finishing flushes the last partial block through DestinationTerm, so a write error can still
    // jump from here.
    jpeg_finish_compress(&e->info);
    return true;
}

}  // namespace

bool DecodeJpeg(TImageSource& source, const char* name, std::uint8_t** pixels, std::uint32_t* width,
                std::uint32_t* height) {
    *pixels = nullptr;
    *width = 0;
    *height = 0;
    auto* d = static_cast<JpegDecode*>(std::calloc(1, sizeof(JpegDecode)));
    if (!d) return false;
    SetUpErrors(&d->error, "ReadJpeg", name);
    // The error manager has to be attached before creation, which may already report through it.
    d->info.err = &d->error.manager;
    d->source.source = &source;
    const bool ok = RunJpegDecode(d);
    if (d->created) jpeg_destroy_decompress(&d->info);
    if (ok) {
        *pixels = d->pixels;
        *width = d->info.output_width;
        *height = d->info.output_height;
    } else {
        std::free(d->pixels);
    }
    std::free(d);
    return ok;
}

bool EncodeJpeg(TImageSink& sink, const char* name, float quality, std::uint32_t width, std::uint32_t height,
                std::uint32_t pitchBytes, const std::uint8_t* pixels) {
    // Dividing the pitch avoids the overflow that multiplying a large width by 4 could cause.
    if (!pixels || width == 0 || height == 0 || width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION ||
        pitchBytes / 4 < width) {
        DebugOut(
            TString::Format("WriteJpeg: %s: nothing to write (%u x %u, pitch %u)", name, width, height, pitchBytes));
        return false;
    }
    // The comparison form also sends NaN to the low end.
    const float clamped = quality >= 0.0f ? (quality <= 1.0f ? quality : 1.0f) : 0.0f;
    auto* e = static_cast<JpegEncode*>(std::calloc(1, sizeof(JpegEncode)));
    if (!e) return false;
    SetUpErrors(&e->error, "WriteJpeg", name);
    e->info.err = &e->error.manager;
    e->destination.sink = &sink;
    // The fraction is cut, not rounded, to a whole percentage: 0.5 gives 50 and 0.755 gives 75.
    // libjpeg raises a quality of 0 to 1.
    const bool ok = RunJpegEncode(e, static_cast<int>(clamped * 100.0f), width, height, pitchBytes, pixels);
    if (e->created) jpeg_destroy_compress(&e->info);
    std::free(e);
    return ok;
}

}  // namespace TS50
