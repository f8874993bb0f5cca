/*
 * Decodes JPEG-2000 images through OpenJPEG into interleaved 4-byte pixels, blue first. DecodeJp2
 * picks the codec from the leading bytes, connects the stream callbacks to the caller's
 * TImageSource, then reads the header, checks the size and decodes the sample planes. FillPixels
 * then merges those planes into one block. Failures after setup reach one shared cleanup, and the
 * outputs are filled only on success.
 */
#include <openjpeg.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/base/debuglog.h"
#include "core/image/imagecodec.h"

namespace TS50 {
namespace {

struct Jp2Log {
    const char* name;
};

void Jp2ErrorMessage(const char* message, void* data) {
    const auto* log = static_cast<const Jp2Log*>(data);
    // The zeroed array and the copy limit of 255 keep the text terminated however long the message
    // is.
    char text[256] = {};
    if (message) std::strncpy(text, message, sizeof(text) - 1);
    // Trailing line ends are cut one by one, so the log line is not broken; an empty text skips
    // the loop.
    for (std::size_t n = std::strlen(text); n > 0 && (text[n - 1] == '\n' || text[n - 1] == '\r'); --n) text[n - 1] = 0;
    DebugOut(TString::Format("ReadJp2: %s: %s", log->name, text));
}

void Jp2QuietMessage(const char*, void*) {}

OPJ_SIZE_T Jp2StreamRead(void* buffer, OPJ_SIZE_T count, void* data) {
    auto* source = static_cast<TImageSource*>(data);
    // The cap makes the cast to 32 bits lossless. A shorter answer than asked is fine, as OpenJPEG
    // calls again for the rest.
    if (count > 0x7FFFFFFFu) count = 0x7FFFFFFFu;
    const std::uint32_t n = source->Read(buffer, static_cast<std::uint32_t>(count));
    // OpenJPEG knows the end of the stream by -1, not by 0, so an empty read has to be translated.
    return n ? n : static_cast<OPJ_SIZE_T>(-1);
}

OPJ_OFF_T Jp2StreamSkip(OPJ_OFF_T count, void* data) {
    auto* source = static_cast<TImageSource*>(data);
    const std::uint64_t at = source->Tell();
    const std::uint64_t size = source->Size();
    if (count < 0) {
        // A backward skip is all or nothing: going back further than the current position fails
        // instead of wrapping the unsigned subtraction.
        const auto back = static_cast<std::uint64_t>(-count);
        if (back > at || !source->Seek(at - back)) return -1;
        return count;
    }
    std::uint64_t target = at + static_cast<std::uint64_t>(count);
    // A forward skip stops at the end and answers the distance really moved: at 90 of 100 bytes, a
    // skip of 50 lands on 100 and returns 10.
    if (target > size) target = size;
    if (!source->Seek(target)) return -1;
    return static_cast<OPJ_OFF_T>(target - at);
}

OPJ_BOOL Jp2StreamSeek(OPJ_OFF_T position, void* data) {
    auto* source = static_cast<TImageSource*>(data);
    return position >= 0 && source->Seek(static_cast<std::uint64_t>(position)) ? OPJ_TRUE : OPJ_FALSE;
}

// The two ways a JPEG-2000 image comes: the boxed ".jp2" file and the bare code stream.
bool DetectJp2Codec(TImageSource& source, OPJ_CODEC_FORMAT* codec) {
    static const std::uint8_t kBoxed[12] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
    static const std::uint8_t kStream[4] = {0xFF, 0x4F, 0xFF, 0x51};
    std::uint8_t head[12] = {};
    const std::uint32_t n = source.Read(head, sizeof(head));
    // The rewind comes before the comparison because the decoder must see the signature bytes
    // again from the start.
    if (!source.Seek(0)) return false;
    if (n >= sizeof(kBoxed) && std::memcmp(head, kBoxed, sizeof(kBoxed)) == 0) {
        *codec = OPJ_CODEC_JP2;
        return true;
    }
    // Needs just 4 bytes, so an input too short for the boxed test can still match here.
    if (n >= sizeof(kStream) && std::memcmp(head, kStream, sizeof(kStream)) == 0) {
        *codec = OPJ_CODEC_J2K;
        return true;
    }
    return false;
}

// StoreComponent walks a plane with the same index as the output pixels, so a plane of another
// size, such as a subsampled one, is refused. The precision range keeps the shifts there
// meaningful.
bool Readable(const opj_image_comp_t& comp, std::uint32_t width, std::uint32_t height) {
    return comp.data && comp.w == width && comp.h == height && comp.prec >= 1 && comp.prec <= 31;
}

// One component into one byte of every pixel. Signed samples are moved into the unsigned range; samples are
// widened (narrow fields) or narrowed (fields wider than 8 bits) so that the field's top bit lands on bit 7.
void StoreComponent(const opj_image_comp_t& comp, std::size_t count, std::uint8_t* out, int byteIndex) {
    // For 8-bit signed samples the maximum is 255 and the offset 128, so -128 becomes 0 and 127
    // becomes 255.
    const std::int64_t maximum = (std::int64_t{1} << comp.prec) - 1;
    const std::int64_t offset = comp.sgnd ? (std::int64_t{1} << (comp.prec - 1)) : 0;
    const int shift = 8 - static_cast<int>(comp.prec);
    for (std::size_t i = 0; i < count; ++i) {
        std::int64_t v = static_cast<std::int64_t>(comp.data[i]) + offset;
        // Clamping first guarantees that the shifted value fits a byte. With 5 bits the shift is 3
        // and 31 becomes 248; with 12 bits it is -4 and 4095 becomes 255.
        v = v < 0 ? 0 : (v > maximum ? maximum : v);
        v = shift >= 0 ? v << shift : v >> -shift;
        out[i * 4 + byteIndex] = static_cast<std::uint8_t>(v);
    }
}

void FillByte(std::size_t count, std::uint8_t* out, int byteIndex, std::uint8_t value) {
    for (std::size_t i = 0; i < count; ++i) out[i * 4 + byteIndex] = value;
}

// The alpha component: the one the file marks as opacity, else the one after the colour components.
int FindAlpha(const opj_image_t& image, unsigned colourCount) {
    for (unsigned i = 0; i < image.numcomps; ++i)
        if (image.comps[i].alpha) return static_cast<int>(i);
    // With one colour component, a two-component image gives index 1; with three, a plain
    // three-component image gives -1.
    return image.numcomps > colourCount ? static_cast<int>(colourCount) : -1;
}

bool FillPixels(const opj_image_t& image, std::uint32_t width, std::uint32_t height, std::uint8_t* out,
                bool* hasAlpha) {
    const std::size_t count = static_cast<std::size_t>(width) * height;
    // Fewer than three components must take the grey path, because the colour path below indexes
    // components 0 to 2 without checking the count.
    const bool grey = image.color_space == OPJ_CLRSPC_GRAY || image.numcomps < 3;
    if (grey) {
        if (image.numcomps >= 1 && Readable(image.comps[0], width, height)) {
            StoreComponent(image.comps[0], count, out, 0);
            // Grey was stored in byte 0 and is copied to the other two colours. Opaque alpha is
            // set here first, so that a readable alpha plane can overwrite it below.
            for (std::size_t i = 0; i < count; ++i) {
                out[i * 4 + 1] = out[i * 4 + 2] = out[i * 4];
                out[i * 4 + 3] = 0xFF;
            }
        }
        const int alpha = FindAlpha(image, 1);
        // Index 0 is the grey plane itself and -1 means none, so neither is used as alpha.
        if (alpha > 0 && Readable(image.comps[alpha], width, height)) {
            StoreComponent(image.comps[alpha], count, out, 3);
            *hasAlpha = true;
        }
        return true;
    }
    // Output bytes blue, green, red from components 2, 1, 0.
    for (int channel = 0; channel < 3; ++channel) {
        const opj_image_comp_t& comp = image.comps[channel];
        // An unreadable colour plane becomes zero in its channel instead of failing the whole
        // image.
        if (Readable(comp, width, height))
            StoreComponent(comp, count, out, 2 - channel);
        else
            FillByte(count, out, 2 - channel, 0);
    }
    const int alpha = FindAlpha(image, 3);
    // A component below 3 already serves as colour, so it is not used as alpha even when marked;
    // the pixels are then opaque.
    if (alpha >= 3 && Readable(image.comps[alpha], width, height)) {
        StoreComponent(image.comps[alpha], count, out, 3);
        *hasAlpha = true;
    } else {
        FillByte(count, out, 3, 0xFF);
    }
    return true;
}

}  // namespace

bool DecodeJp2(TImageSource& source, const char* name, std::uint8_t** pixels, std::uint32_t* width,
               std::uint32_t* height, bool* hasAlpha) {
    *pixels = nullptr;
    *width = 0;
    *height = 0;
    *hasAlpha = false;

    OPJ_CODEC_FORMAT format = OPJ_CODEC_UNKNOWN;
    if (!DetectJp2Codec(source, &format)) {
        DebugOut(TString::Format("ReadJp2: %s: not a JPEG-2000 file", name));
        return false;
    }
    Jp2Log log{name};
    // The library's default buffer is a megabyte; a small file needs no more than its own size.
    const std::uint64_t buffer = std::clamp<std::uint64_t>(source.Size(), 4096, OPJ_J2K_STREAM_CHUNK_SIZE);
    opj_stream_t* stream = opj_stream_create(static_cast<OPJ_SIZE_T>(buffer), OPJ_TRUE);
    opj_codec_t* codec = opj_create_decompress(format);
    opj_image_t* image = nullptr;
    std::uint8_t* out = nullptr;
    bool ok = stream && codec;
    if (ok) {
        // No release function is given, so destroying the stream leaves the source to the caller.
        opj_stream_set_user_data(stream, &source, nullptr);
        // OpenJPEG works out from this length how many bytes are left to read.
        opj_stream_set_user_data_length(stream, source.Size());
        opj_stream_set_read_function(stream, Jp2StreamRead);
        opj_stream_set_skip_function(stream, Jp2StreamSkip);
        opj_stream_set_seek_function(stream, Jp2StreamSeek);
        opj_set_error_handler(codec, Jp2ErrorMessage, &log);
        opj_set_warning_handler(codec, Jp2QuietMessage, nullptr);
        opj_set_info_handler(codec, Jp2QuietMessage, nullptr);
        opj_dparameters_t parameters;
        opj_set_default_decoder_parameters(&parameters);
        ok = opj_setup_decoder(codec, &parameters) && opj_read_header(stream, codec, &image) && image;
    }
    std::uint32_t w = 0, h = 0;
    if (ok) {
        // The corners are unsigned, so their order is checked before the subtraction, which would
        // otherwise wrap to a huge size.
        ok = image->x1 > image->x0 && image->y1 > image->y0 && image->numcomps > 0;
        if (ok) {
            w = image->x1 - image->x0;
            h = image->y1 - image->y0;
        }
        // The size is checked before the decoder allocates the sample planes.
        ok = CheckImageSize(w, h, "ReadJp2", name) && opj_decode(codec, stream, image) &&
             opj_end_decompress(codec, stream);
    }
    if (ok) {
        // Zeroed memory matters: the grey path leaves pixels untouched when its plane is
        // unreadable.
        out = static_cast<std::uint8_t*>(std::calloc(static_cast<std::size_t>(w) * h, 4));
        ok = out && FillPixels(*image, w, h, out, hasAlpha);
    }
    // Success and failure both pass here, so each handle is tested before it is destroyed. The log
    // and source must outlive the codec and stream that point to them.
    if (image) opj_image_destroy(image);
    if (codec) opj_destroy_codec(codec);
    if (stream) opj_stream_destroy(stream);
    if (!ok) {
        // The block may be null here, which free accepts. FillPixels may have set the alpha flag,
        // so it is reset as well.
        std::free(out);
        *hasAlpha = false;
        return false;
    }
    *pixels = out;
    *width = w;
    *height = h;
    return true;
}

}  // namespace TS50
