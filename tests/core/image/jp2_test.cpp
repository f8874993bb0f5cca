/*
 * Tests JPEG-2000 probing and decoding on files made on the spot with the OpenJPEG encoder.
 * MakeJp2 turns component samples into a file or bare code stream, which the encoder writes into
 * memory through three callbacks sharing one Output. The results go to the size probe or the
 * decoder and are compared with expected BGRA bytes. The failure cases are made by cutting or
 * patching such output.
 */
#include <openjpeg.h>

#include <cstring>

#include "core/image/imagecodec.h"
#include "tests/core/image/imagetestsupport.h"

namespace TS50 {
namespace {

using imagetest::Decoded;
using imagetest::DecodeWith;
using imagetest::LoggedTest;
using Bytes = std::vector<std::uint8_t>;

// An in-memory output for the test encoder.
struct Output {
    Bytes bytes;
    // The write position, which can lie before the end of bytes after a seek back.
    std::size_t at = 0;
};

// Overwrites at the current position and grows the buffer only when the write runs past its end,
// so a length filled in after a seek back replaces the placeholder instead of being appended.
OPJ_SIZE_T OutWrite(void* buffer, OPJ_SIZE_T count, void* data) {
    auto* out = static_cast<Output*>(data);
    if (out->at + count > out->bytes.size()) out->bytes.resize(out->at + count);
    std::memcpy(out->bytes.data() + out->at, buffer, count);
    out->at += count;
    return count;
}

// Skipping past the end fills the gap with zeros, which keeps the position within the buffer.
OPJ_OFF_T OutSkip(OPJ_OFF_T count, void* data) {
    auto* out = static_cast<Output*>(data);
    out->at += static_cast<std::size_t>(count);
    if (out->at > out->bytes.size()) out->bytes.resize(out->at);
    return count;
}

// Seeking back does not shorten the buffer; what lies behind the position stays.
OPJ_BOOL OutSeek(OPJ_OFF_T position, void* data) {
    auto* out = static_cast<Output*>(data);
    out->at = static_cast<std::size_t>(position);
    if (out->at > out->bytes.size()) out->bytes.resize(out->at);
    return OPJ_TRUE;
}

// One channel: unsigned samples of the given bit depth, row by row. There may be at most width
// times height of them, as MakeJp2 copies them all into a plane of that size.
struct Component {
    int precision;
    std::vector<int> samples;
    bool alpha = false;
};

// A lossless JPEG-2000 file (or bare code stream) of the given components.
Bytes MakeJp2(std::uint32_t width, std::uint32_t height, OPJ_COLOR_SPACE space, const std::vector<Component>& comps,
              OPJ_CODEC_FORMAT format = OPJ_CODEC_JP2) {
    std::vector<opj_image_cmptparm_t> params(comps.size());
    for (std::size_t i = 0; i < comps.size(); ++i) {
        params[i] = {};
        // A step of 1 both ways means no subsampling: each component has a sample for every pixel.
        params[i].dx = params[i].dy = 1;
        params[i].w = width;
        params[i].h = height;
        params[i].prec = static_cast<OPJ_UINT32>(comps[i].precision);
        params[i].sgnd = 0;
    }
    opj_image_t* image = opj_image_create(static_cast<OPJ_UINT32>(comps.size()), params.data(), space);
    image->x1 = width;
    image->y1 = height;
    for (std::size_t i = 0; i < comps.size(); ++i) {
        image->comps[i].alpha = comps[i].alpha ? 1 : 0;
        for (std::size_t s = 0; s < comps[i].samples.size(); ++s) image->comps[i].data[s] = comps[i].samples[s];
    }
    opj_cparameters_t parameters;
    opj_set_default_encoder_parameters(&parameters);
    // A single resolution means no halving of the image, for which pictures one or two pixels wide
    // have no room.
    parameters.numresolution = 1;
    opj_codec_t* codec = opj_create_compress(format);
    EXPECT_TRUE(opj_setup_encoder(codec, &parameters, image));
    Output out;
    opj_stream_t* stream = opj_stream_create(OPJ_J2K_STREAM_CHUNK_SIZE, OPJ_FALSE);
    // No free function is passed, so the local Output stays owned here and outlives the stream.
    opj_stream_set_user_data(stream, &out, nullptr);
    opj_stream_set_write_function(stream, OutWrite);
    opj_stream_set_skip_function(stream, OutSkip);
    opj_stream_set_seek_function(stream, OutSeek);
    // The three calls must run in this order, and the first failure stops the rest.
    EXPECT_TRUE(opj_start_compress(codec, image, stream) && opj_encode(codec, stream) &&
                opj_end_compress(codec, stream));
    opj_stream_destroy(stream);
    opj_destroy_codec(codec);
    opj_image_destroy(image);
    return out.bytes;
}

// The file name given here turns up in the log lines that the failure cases look for.
Decoded DecodeJp2File(const Bytes& file) { return DecodeWith(DecodeJp2, file, "test.jp2"); }

struct Jp2Case {
    const char* label;
    Bytes file;
    bool hasAlpha;
    Bytes bgra;
};

TEST(Jp2, SizeIsReadFromTheHeaderOfAFileAndOfACodeStream) {
    // The sides differ, so a probe that swapped width and height would fail.
    const Component grey{8, std::vector<int>(15 * 7, 80)};
    for (const OPJ_CODEC_FORMAT format : {OPJ_CODEC_JP2, OPJ_CODEC_J2K}) {
        SCOPED_TRACE(format == OPJ_CODEC_JP2 ? "file" : "code stream");
        const Bytes file = MakeJp2(15, 7, OPJ_CLRSPC_GRAY, {grey}, format);
        TMemoryImageSource source(file);
        std::uint32_t width = 0, height = 0;
        EXPECT_TRUE(ProbeImageSize(source, &width, &height));
        EXPECT_EQ(width, 15u);
        EXPECT_EQ(height, 7u);
    }
}

TEST(Jp2, DecodesComponentsIntoEngineLayout) {
    const Component red{8, {10, 250}}, green{8, {20, 128}}, blue{8, {30, 0}}, alpha{8, {0, 99}, true};
    // Expected bytes are blue, green, red, alpha, so red 10, green 20, blue 30 gives 30, 20, 10,
    // with 255 where there is no alpha channel. Of the other depths, 0xABC in 12 bits becomes
    // 0xAB, 0x1234 in 16 bits becomes 0x12, and 31 in 5 bits becomes 31 * 8 = 248.
    const Jp2Case cases[] = {
        {"rgb", MakeJp2(2, 1, OPJ_CLRSPC_SRGB, {red, green, blue}), false, {30, 20, 10, 255, 0, 128, 250, 255}},
        {"rgba", MakeJp2(2, 1, OPJ_CLRSPC_SRGB, {red, green, blue, alpha}), true, {30, 20, 10, 0, 0, 128, 250, 99}},
        {"code stream",
         MakeJp2(2, 1, OPJ_CLRSPC_UNSPECIFIED, {red, green, blue}, OPJ_CODEC_J2K),
         false,
         {30, 20, 10, 255, 0, 128, 250, 255}},
        {"grey", MakeJp2(2, 1, OPJ_CLRSPC_GRAY, {{8, {7, 200}}}), false, {7, 7, 7, 255, 200, 200, 200, 255}},
        {"grey alpha", MakeJp2(2, 1, OPJ_CLRSPC_GRAY, {{8, {7, 200}}, alpha}), true, {7, 7, 7, 0, 200, 200, 200, 99}},
        // Wide samples keep their top 8 bits; narrow ones move up so that their top bit is bit 7.
        {"grey 12-bit",
         MakeJp2(2, 1, OPJ_CLRSPC_GRAY, {{12, {0xABC, 0xFFF}}}),
         false,
         {0xAB, 0xAB, 0xAB, 255, 0xFF, 0xFF, 0xFF, 255}},
        {"rgb 16-bit",
         MakeJp2(1, 1, OPJ_CLRSPC_SRGB, {{16, {0x1234}}, {16, {0xFFFF}}, {16, {0x8000}}}),
         false,
         {0x80, 0xFF, 0x12, 255}},
        {"grey 5-bit", MakeJp2(2, 1, OPJ_CLRSPC_GRAY, {{5, {31, 1}}}), false, {248, 248, 248, 255, 8, 8, 8, 255}},
    };
    for (const Jp2Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Decoded d = DecodeJp2File(c.file);
        ASSERT_TRUE(d.ok);
        // Four expected bytes are a single pixel, which makes the width 1; the other cases are 2
        // wide.
        EXPECT_EQ(d.width, 2u - (c.bgra.size() == 4));
        EXPECT_EQ(d.height, 1u);
        EXPECT_EQ(d.hasAlpha, c.hasAlpha);
        EXPECT_EQ(d.pixels, c.bgra);
    }
}

// A bare code stream whose image and tile sizes claim the given size.
Bytes ClaimingSize(Bytes stream, std::uint32_t width, std::uint32_t height) {
    // The size marker must directly follow the two-byte start marker, or the fixed offsets below
    // would hit other fields. A boxed JP2 file does not fit, hence the bare code stream.
    EXPECT_TRUE(stream.size() > 30 && stream[2] == 0xFF && stream[3] == 0x51);
    auto put = [&stream](std::size_t at, std::uint32_t v) {
        // Code stream numbers are stored highest byte first: 16000 becomes 00 00 3E 80.
        for (int k = 0; k < 4; ++k) stream[at + k] = static_cast<std::uint8_t>(v >> (24 - 8 * k));
    };
    put(8, width);
    put(12, height);
    // The tile grows along with the image, so the stream still claims one tile. With 8 x 8 tiles
    // it would claim 2000 x 2000 of them.
    put(24, width);
    put(28, height);
    return stream;
}

class Jp2Failure : public LoggedTest {};

TEST_F(Jp2Failure, BadInputGivesNoPixels) {
    const Component flat{8, std::vector<int>(64, 77)};
    const Bytes good = MakeJp2(8, 8, OPJ_CLRSPC_SRGB, {flat, flat, flat});
    // Twelve bytes are exactly the signature box, so the file is recognised as JPEG-2000 but holds
    // nothing to decode.
    Bytes signatureOnly(good.begin(), good.begin() + 12);
    // Two thirds of the file keeps the start and loses the tail.
    Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() * 2 / 3));
    const std::vector<BadFile> cases = {
        {"empty", {}, "not a JPEG-2000 file"},
        {"not jp2", Bytes(100, 'x'), "not a JPEG-2000 file"},
        {"signature only", signatureOnly, "ReadJp2: test.jp2:"},
        {"cut short", cut, "ReadJp2: test.jp2:"},
        {"too large", ClaimingSize(MakeJp2(8, 8, OPJ_CLRSPC_SRGB, {flat, flat, flat}, OPJ_CODEC_J2K), 16000, 16000),
         "image too large (16000 x 16000)"},
    };
    ExpectRefused(DecodeJp2File, cases);
}

}  // namespace
}  // namespace TS50
