/*
 * Encodes a painted test picture with libtheora and packs the packets into Ogg pages held in a
 * string. Make writes the headers, paints the quadrants once, then for each frame redraws the luma
 * if asked, feeds the encoder and drains its packets. Pages reach the output only through
 * AppendPages, so the order of its calls is the order of the file. The library objects are
 * released by hand, so a new early return in Make must free what has been set up by then.
 */
#include "tools/samplemovie/samplemovie.h"

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace samplemovie {

namespace {

// With flush, pages come out even when partly filled; without it, only once libogg has gathered
// enough. A page points into the stream's own memory, so its bytes are copied before the stream is
// used again.
void AppendPages(ogg_stream_state& stream, std::string& out, bool flush) {
    ogg_page page;
    while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
        out.append(reinterpret_cast<const char*>(page.header), page.header_len);
        out.append(reinterpret_cast<const char*>(page.body), page.body_len);
    }
}

void PutBigEndian(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

// A stream of one packet that is not Theora, as an audio stream would open.
void AppendOtherStream(std::string& out) {
    ogg_stream_state other;
    // The serial number must differ from that of the video stream, since Ogg tells streams apart
    // by it alone.
    ogg_stream_init(&other, 0x0A0D10);
    unsigned char body[] = "\x01notvideo";
    ogg_packet packet{};
    packet.packet = body;
    // The size leaves out the literal's closing zero, giving 9 bytes.
    packet.bytes = sizeof body - 1;
    packet.b_o_s = 1;
    ogg_stream_packetin(&other, &packet);
    AppendPages(other, out, true);
    ogg_stream_clear(&other);
}

}  // namespace

std::string Make(const Options& o) {
    th_info info;
    th_info_init(&info);
    // Theora frames are whole blocks of 16 x 16, so the size is rounded up: a height of 120
    // becomes 128, while a width of 160 stays.
    info.frame_width = static_cast<ogg_uint32_t>((o.offsetX + o.pictureWidth + 15) & ~15);
    info.frame_height = static_cast<ogg_uint32_t>((o.offsetY + o.pictureHeight + 15) & ~15);
    info.pic_width = static_cast<ogg_uint32_t>(o.pictureWidth);
    info.pic_height = static_cast<ogg_uint32_t>(o.pictureHeight);
    info.pic_x = static_cast<ogg_uint32_t>(o.offsetX);
    info.pic_y = static_cast<ogg_uint32_t>(o.offsetY);
    // The encoder is always told 25 frames a second; the rate asked for is patched into the
    // finished header below, so even one it would refuse can be written.
    info.fps_numerator = 25;
    info.fps_denominator = 1;
    info.aspect_numerator = info.aspect_denominator = 1;
    info.colorspace = TH_CS_UNSPECIFIED;
    info.pixel_fmt = o.pixelFormat == 444 ? TH_PF_444 : o.pixelFormat == 422 ? TH_PF_422 : TH_PF_420;
    info.quality = 63;
    info.keyframe_granule_shift = 6;
    th_enc_ctx* encoder = th_encode_alloc(&info);
    if (!encoder) {
        th_info_clear(&info);
        return {};
    }
    std::string out;
    if (o.otherStreamFirst) AppendOtherStream(out);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x5A3E1);
    th_comment comment;
    th_comment_init(&comment);
    ogg_packet packet;
    bool first = true;
    while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
        // The packet's memory belongs to the encoder, so the bytes are copied before they are
        // changed.
        std::vector<unsigned char> bytes(packet.packet, packet.packet + packet.bytes);
        if (first) {
            // In Theora's identification header bytes 22 to 25 hold the rate's numerator and bytes
            // 26 to 29 its denominator, highest byte first.
            PutBigEndian(bytes.data() + 22, o.fpsNumerator);
            PutBigEndian(bytes.data() + 26, o.fpsDenominator);
        }
        packet.packet = bytes.data();
        ogg_stream_packetin(&stream, &packet);
        if (first) AppendPages(stream, out, true);  // the first page holds the first header alone
        first = false;
    }
    // The remaining headers are flushed so that the first video packet starts on a fresh page, as
    // Theora in Ogg requires.
    AppendPages(stream, out, true);

    // 4:2:2 halves the chroma planes in width only, 4:2:0 in both directions: a frame of 160 x 128
    // then has chroma planes of 80 x 64.
    const int xShift = o.pixelFormat == 444 ? 0 : 1;
    const int yShift = o.pixelFormat == 420 ? 1 : 0;
    const int width = static_cast<int>(info.frame_width), height = static_cast<int>(info.frame_height);
    std::vector<unsigned char> planes[3] = {std::vector<unsigned char>(width * height, 16),
                                            std::vector<unsigned char>((width >> xShift) * (height >> yShift), 128),
                                            std::vector<unsigned char>((width >> xShift) * (height >> yShift), 128)};
    for (int y = 0; y < o.pictureHeight; ++y) {
        for (int x = 0; x < o.pictureWidth; ++x) {
            // The index is row times 2 plus column: in a picture of 64 x 48 the pixel (40, 10)
            // gives 0 * 2 + 1, the top right quadrant.
            const Colour& c = kQuadrants[(y * 2 / o.pictureHeight) * 2 + x * 2 / o.pictureWidth];
            const int fx = x + o.offsetX, fy = y + o.offsetY;
            planes[0][fy * width + fx] = static_cast<unsigned char>(c.y);
            const int chroma = (fy >> yShift) * (width >> xShift) + (fx >> xShift);
            planes[1][chroma] = static_cast<unsigned char>(c.cb);
            planes[2][chroma] = static_cast<unsigned char>(c.cr);
        }
    }
    th_ycbcr_buffer buffer;
    for (int p = 0; p < 3; ++p) {
        buffer[p].width = p ? width >> xShift : width;
        buffer[p].height = p ? height >> yShift : height;
        buffer[p].stride = buffer[p].width;
        // The buffer points into the planes, so later changes to the luma reach the encoder
        // without setting it up again. The planes must not be resized from here on.
        buffer[p].data = planes[p].data();
    }
    // Each frame is drawn from this clean copy, so band and grain do not pile up from one frame to
    // the next.
    const std::vector<unsigned char> still = planes[0];
    unsigned noise = 12345;
    for (int frame = 0; frame < o.frames; ++frame) {
        if (o.moving || o.grain) {
            // The band moves down 4 lines a frame, so at a height of 120 it is back at the top
            // after 30 frames. The max guards against a modulo by zero.
            const int band = (frame * 4) % std::max(1, o.pictureHeight);
            for (int y = 0; y < o.pictureHeight; ++y) {
                unsigned char* row = planes[0].data() + (y + o.offsetY) * width + o.offsetX;
                const unsigned char* stillRow = still.data() + (y + o.offsetY) * width + o.offsetX;
                for (int x = 0; x < o.pictureWidth; ++x) {
                    noise = noise * 1103515245u + 12345u;
                    // Four bits of the noise give a grain of -8 to 7. The fixed seed makes it the
                    // same on every run.
                    const int grain = o.grain ? static_cast<int>((noise >> 16) & 15) - 8 : 0;
                    const int value = o.moving && std::abs(y - band) < 3 ? 235 : stillRow[x] + grain;
                    row[x] = static_cast<unsigned char>(std::clamp(value, 16, 235));
                }
            }
        }
        th_encode_ycbcr_in(encoder, buffer);
        // The flag on the last frame lets the encoder mark the end of the stream in the packet.
        while (th_encode_packetout(encoder, frame == o.frames - 1, &packet) > 0) {
            std::vector<unsigned char> bytes(packet.packet, packet.packet + packet.bytes);
            // A set first bit marks a header packet, which no decoder takes in the middle of the video.
            if (frame == o.damagedFrame) bytes.assign(16, 0xFF);
            packet.packet = bytes.data();
            // Only data and size are replaced, so a damaged packet keeps its place in time.
            packet.bytes = static_cast<long>(bytes.size());
            ogg_stream_packetin(&stream, &packet);
            AppendPages(stream, out, false);
        }
    }
    AppendPages(stream, out, true);
    ogg_stream_clear(&stream);
    th_comment_clear(&comment);
    th_encode_free(encoder);
    th_info_clear(&info);
    return out;
}

}  // namespace samplemovie
