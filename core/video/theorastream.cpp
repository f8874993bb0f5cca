/*
 * Pulls an Ogg file through libogg block by block, hands the packets of one logical stream to the
 * Theora decoder and turns its planes into 32-bit pixels. Open builds a TState, reads the headers
 * and makes the decoder, and keeps the state only when that worked, so a non-null mState means a
 * usable decoder. DecodeNextFrame then takes one packet per call and leaves the planes in the
 * state; ConvertPicture and CopyToTexture read them without changing anything there, so the same
 * frame can be converted again.
 */
#include "core/video/theorastream.h"

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/image/imagecodec.h"
#include "core/render/texture.h"

namespace TS50 {

namespace {

constexpr std::uint32_t kBlockSize = 131072;
// A file that shows no complete Theora headers within this many bytes is not a movie.
constexpr std::uint32_t kMaxHeaderBytes = 4 * 1024 * 1024;
constexpr int kWriteOnlyLock = 2;

std::uint8_t Clamp8(int value) { return static_cast<std::uint8_t>(std::clamp(value, 0, 255)); }

}  // namespace

// Works in 1/256 units: 298 stands for about 1.164, and the 128 in c rounds before the shift.
// White, y 235 with neutral chroma 128, gives 298 * 219 + 128 = 65390, shifted to 255; y 255 gives
// 278, which Clamp8 brings back to 255.
std::uint32_t YuvToRgb(int y, int cb, int cr) {
    const int c = 298 * (y - 16) + 128;
    const int d = cb - 128;
    const int e = cr - 128;
    const std::uint32_t r = Clamp8((c + 409 * e) >> 8);
    const std::uint32_t g = Clamp8((c - 100 * d - 208 * e) >> 8);
    const std::uint32_t b = Clamp8((c + 516 * d) >> 8);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

struct TTheoraStream::TState {
    TString name;
    TFile file;
    ogg_sync_state sync{};
    ogg_stream_state stream{};
    bool streamOpen = false;
    th_info info{};
    th_comment comment{};
    th_setup_info* setup = nullptr;
    th_dec_ctx* decoder = nullptr;
    th_ycbcr_buffer picture{};
    bool hasPicture = false;
    bool ended = false;

    TState() {
        ogg_sync_init(&sync);
        th_info_init(&info);
        th_comment_init(&comment);
    }
    // Copes with a state given up at any point of ReadHeaders: decoder and stream are freed only
    // if they were made, and th_setup_free takes null.
    ~TState() {
        if (decoder) th_decode_free(decoder);
        th_setup_free(setup);
        if (streamOpen) ogg_stream_clear(&stream);
        th_comment_clear(&comment);
        th_info_clear(&info);
        ogg_sync_clear(&sync);
    }

    // Reads one block into the sync state; the bytes read. A file shorter than a block takes a buffer of its size.
    std::uint32_t ReadBlock() {
        // A 50,000-byte file asks for 50,000 bytes, a 1,000-byte one for 4,096 and a 10 MB one for
        // 131,072.
        const std::uint32_t block = std::clamp<std::uint32_t>(file.Size(), 4096, kBlockSize);
        char* buffer = ogg_sync_buffer(&sync, block);
        if (!buffer) return 0;
        const std::uint32_t got = file.Read(buffer, block);
        ogg_sync_wrote(&sync, static_cast<long>(got));
        return got;
    }

    // Moves the complete pages from the sync state into the chosen stream. ogg_stream_pagein
    // refuses a page with another serial number, so sound pages need no check here.
    void QueuePages() {
        ogg_page page;
        while (ogg_sync_pageout(&sync, &page) > 0) {
            if (streamOpen) ogg_stream_pagein(&stream, &page);
        }
    }

    bool Damaged(const char* what) {
        DebugOut(TString::Format("Movie %s is damaged: %s; it ends here.", name, what));
        return false;
    }

    bool ReadHeaders();
};

// Works in two steps: it tries the pages that begin a logical stream until one opens with a Theora
// header, then feeds that stream's packets in until three headers are read. The byte limit counts
// both steps together.
bool TTheoraStream::TState::ReadHeaders() {
    int headers = 0;
    std::uint32_t bytesRead = 0;
    ogg_packet packet;
    ogg_page page;
    // Beginning-of-stream pages: keep the first logical stream whose first packet is a Theora header.
    for (bool beginning = true; beginning;) {
        if (ogg_sync_pageout(&sync, &page) <= 0) {
            const std::uint32_t got = ReadBlock();
            bytesRead += got;
            if (got == 0 || bytesRead > kMaxHeaderBytes) return Damaged("no Theora stream");
            continue;
        }
        // The first page that begins no stream may already hold the chosen stream's next header,
        // so it is queued, not dropped.
        if (!ogg_page_bos(&page)) {
            if (streamOpen) ogg_stream_pagein(&stream, &page);
            beginning = false;
            continue;
        }
        if (streamOpen) continue;  // a later stream's first page: passed over
        ogg_stream_init(&stream, ogg_page_serialno(&page));
        ogg_stream_pagein(&stream, &page);
        streamOpen = true;
        if (ogg_stream_packetout(&stream, &packet) == 1 && th_decode_headerin(&info, &comment, &setup, &packet) > 0) {
            headers = 1;
        } else {
            ogg_stream_clear(&stream);
            streamOpen = false;
        }
    }
    if (!streamOpen) return Damaged("no Theora stream");
    while (headers < 3) {
        const int result = ogg_stream_packetout(&stream, &packet);
        // A missing header cannot be made up for, unlike a lost frame, which DecodeNextFrame
        // skips.
        if (result < 0) return Damaged("a hole in its headers");
        if (result == 0) {
            if (ogg_sync_pageout(&sync, &page) > 0) {
                ogg_stream_pagein(&stream, &page);
                continue;
            }
            const std::uint32_t got = ReadBlock();
            bytesRead += got;
            if (got == 0 || bytesRead > kMaxHeaderBytes) return Damaged("its headers are incomplete");
            continue;
        }
        if (th_decode_headerin(&info, &comment, &setup, &packet) <= 0) return Damaged("a header does not decode");
        ++headers;
    }
    if (info.fps_numerator == 0 || info.fps_denominator == 0) return Damaged("its frame rate has a zero part");
    // The decoder allocates its planes at the size the header claims, up to a million pixels each way.
    if (!CheckImageSize(info.frame_width, info.frame_height, "Theora", name.CStr()))
        return Damaged("its frames are larger than any picture");
    decoder = th_decode_alloc(&info, setup);
    if (!decoder) return Damaged("the decoder refused its set-up");
    return true;
}

TTheoraStream::TTheoraStream() = default;

TTheoraStream::~TTheoraStream() = default;

bool TTheoraStream::Open(const TString& name) {
    if (mState) return false;
    auto state = std::make_unique<TState>();
    state->name = name;
    if (!state->file.Open(name, kFileRead)) {
        DebugOut(TString::Format("Movie %s cannot be opened.", name));
        return false;
    }
    if (!state->ReadHeaders()) return false;
    // The last block read for the headers may have brought in video pages too. DecodeNextFrame
    // queues pages only after a read that returns bytes, so without this a file of one block would
    // end before its first frame.
    state->QueuePages();
    const th_info& info = state->info;
    char line[256];
    std::snprintf(line, sizeof line,
                  "Ogg logical stream %lx is Theora %dx%d %.02f fps video\nEncoded frame content is %dx%d with %dx%d "
                  "offset\n",
                  static_cast<unsigned long>(state->stream.serialno), static_cast<int>(info.frame_width),
                  static_cast<int>(info.frame_height), static_cast<double>(info.fps_numerator) / info.fps_denominator,
                  static_cast<int>(info.pic_width), static_cast<int>(info.pic_height), static_cast<int>(info.pic_x),
                  static_cast<int>(info.pic_y));
    DebugOut(line);
    mState = std::move(state);
    return true;
}

bool TTheoraStream::IsOpen() const { return mState != nullptr; }

std::uint32_t TTheoraStream::GetFrameWidth() const { return mState ? mState->info.pic_width : 0; }

std::uint32_t TTheoraStream::GetFrameHeight() const { return mState ? mState->info.pic_height : 0; }

double TTheoraStream::GetFrameRate() const {
    return mState ? static_cast<double>(mState->info.fps_numerator) / mState->info.fps_denominator : 0.0;
}

// 30000/1001 frames a second gives 33.37 ms, so 33. The clamp comes before the cast, so the value
// fits an int.
int TTheoraStream::GetFramePeriodMs() const {
    const double rate = GetFrameRate();
    if (rate <= 0) return 0;
    return static_cast<int>(std::clamp(1000.0 / rate, 1.0, 60000.0));
}

// Takes one packet, reading blocks until the stream can give one. After the end or a refused
// packet the state stays ended, and later calls return kEnded without touching the file.
TTheoraStream::TStep TTheoraStream::DecodeNextFrame() {
    if (!mState || mState->ended) return TStep::kEnded;
    TState& s = *mState;
    ogg_packet packet;
    for (;;) {
        const int result = ogg_stream_packetout(&s.stream, &packet);
        if (result > 0) break;
        if (result < 0) continue;  // a hole: the decoder picks up again at the next packet
        if (s.ReadBlock() == 0) {
            s.ended = true;
            return TStep::kEnded;
        }
        s.QueuePages();
    }
    const int decoded = th_decode_packetin(s.decoder, &packet, nullptr);
    if (decoded < 0) {
        s.ended = true;
        s.Damaged("a frame does not decode");
        return TStep::kDamaged;
    }
    // th_decode_packetin gives 0 for a new picture and a positive value for a repeated one, where
    // the planes are left as they are.
    if (decoded == 0 && th_decode_ycbcr_out(s.decoder, s.picture) == 0) s.hasPicture = true;
    return s.hasPicture ? TStep::kPicture : TStep::kNoPicture;
}

void TTheoraStream::ConvertPicture(std::uint32_t* pixels, std::int32_t pitch, std::uint32_t width,
                                   std::uint32_t height) const {
    if (!mState || !mState->hasPicture || !pixels) return;
    const th_info& info = mState->info;
    const th_img_plane& luma = mState->picture[0];
    const th_img_plane& cb = mState->picture[1];
    const th_img_plane& cr = mState->picture[2];
    // 4:2:0 halves the chroma both ways, 4:2:2 only across, 4:4:4 not at all.
    const int xShift = info.pixel_fmt == TH_PF_444 ? 0 : 1;
    const int yShift = info.pixel_fmt == TH_PF_420 ? 1 : 0;
    // Every read stays inside the planes the decoder handed out, whatever the headers claim.
    const int right = std::min<int>(info.pic_x + std::min(width, info.pic_width), luma.width);
    // With pic_y 4, pic_height 100 and a 64-row target, rows 4 to 67 are read and written as rows
    // 0 to 63.
    const int bottom = std::min<int>(info.pic_y + std::min(height, info.pic_height), luma.height);
    const int chromaWidth = std::min(cb.width, cr.width);
    const int chromaHeight = std::min(cb.height, cr.height);
    if (chromaWidth <= 0 || chromaHeight <= 0) return;
    for (int y = static_cast<int>(info.pic_y); y < bottom; ++y) {
        std::uint32_t* row = pixels + static_cast<std::ptrdiff_t>(y - info.pic_y) * pitch;
        const unsigned char* yRow = luma.data + static_cast<std::ptrdiff_t>(y) * luma.stride;
        // Luma rows 6 and 7 share chroma row 3 in 4:2:0; the cap repeats the last chroma row when
        // that plane is shorter.
        const int chromaY = std::min(y >> yShift, chromaHeight - 1);
        const unsigned char* cbRow = cb.data + static_cast<std::ptrdiff_t>(chromaY) * cb.stride;
        const unsigned char* crRow = cr.data + static_cast<std::ptrdiff_t>(chromaY) * cr.stride;
        for (int x = static_cast<int>(info.pic_x); x < right; ++x) {
            const int chromaX = std::min(x >> xShift, chromaWidth - 1);
            row[x - info.pic_x] = YuvToRgb(yRow[x], cbRow[chromaX], crRow[chromaX]);
        }
    }
}

// True tells only that the lock worked: before the first picture ConvertPicture writes nothing.
bool TTheoraStream::CopyToTexture(TTexture& texture) const {
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    if (!texture.Lock(&pixels, &pitch, kWriteOnlyLock)) return false;
    ConvertPicture(pixels, pitch, texture.GetWidth(), texture.GetHeight());
    texture.Unlock();
    return true;
}

}  // namespace TS50
