/*
 * Checks that TTheoraStream opens a movie, steps through its frames, converts them to RGB in a
 * texture and refuses or stops at damaged data. The movies are generated by samplemovie, with
 * faults set through its options or patched into the bytes, and registered as memory files so that
 * Open finds them by name. A playing test then calls DecodeNextFrame once per frame and
 * CopyToTexture after a picture, and compares pixels with the pattern's known colours. The fixture
 * owns the movie bytes and collects the log, which the refusal tests search for the reason.
 */
#include "core/video/theorastream.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/file/filenames.h"
#include "tests/core/image/imagetestsupport.h"
#include "tests/support/stubtexture.h"
#include "tools/samplemovie/samplemovie.h"

namespace TS50 {
namespace {

// A movie-sized texture whose pixels the test reads; its pitch is wider than a row, as a device's may be.
class PixelTexture final : public testing::StubTexture {
public:
    PixelTexture(std::uint32_t width, std::uint32_t height)
        : StubTexture(width, height), pixels(static_cast<std::size_t>(width + 3) * height, 0) {}
    // The pitch is counted in pixels, not bytes, and At() must step by the same amount: at width
    // 64 a row takes 67 entries, so pixel (1, 2) is entry 135. A copy that took the width for the
    // pitch would slant the picture and fail the colour checks.
    bool Lock(std::uint32_t** out, std::int32_t* pitch, int mode) override {
        lockMode = mode;
        *out = pixels.data();
        *pitch = static_cast<std::int32_t>(mWidth + 3);
        return true;
    }
    std::uint32_t At(std::uint32_t x, std::uint32_t y) const { return pixels[y * (mWidth + 3) + x]; }

    std::vector<std::uint32_t> pixels;
    int lockMode = -1;
};

// Compares the four 8-bit channels one by one, alpha included, because the movie's coding is
// lossy. 0xFF828282 and 0xFF8C8282 differ by 10 in one channel and so pass at tolerance 12.
bool Near(std::uint32_t a, std::uint32_t b, int tolerance) {
    for (int shift = 0; shift < 32; shift += 8) {
        if (std::abs(static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255)) > tolerance)
            return false;
    }
    return true;
}

// The movie with the frame and picture size of its Theora identification header replaced (the frame in
// macroblocks of 16 pixels), and the checksum of the page holding it made good again.
std::string WithFrameSize(std::string movie, std::uint32_t width, std::uint32_t height) {
    // The header packet starts with this mark, and the offsets below count from it. The page
    // rebuilt further down starts at the movie's first byte, so the Theora header has to be on the
    // first page.
    const std::size_t at = movie.find("\x80theora");
    // Writes big-endian, as Theora headers are: 16400 / 16 = 1025 in two bytes becomes 04 01.
    auto put = [&](std::size_t offset, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) movie[at + offset + i] = static_cast<char>(value >> (8 * (bytes - 1 - i)));
    };
    put(10, width / 16, 2);
    put(12, height / 16, 2);
    put(14, width, 3);
    put(17, height, 3);
    auto* bytes = reinterpret_cast<unsigned char*>(movie.data());
    ogg_page page;
    page.header = bytes;
    // An Ogg page header is 27 fixed bytes plus a segment table whose length is in byte 26. The
    // body length is the sum of that table's entries.
    page.header_len = 27 + bytes[26];
    page.body = bytes + page.header_len;
    page.body_len = 0;
    for (int segment = 0; segment < bytes[26]; ++segment) page.body_len += bytes[27 + segment];
    // libogg skips a page whose checksum is wrong, so without this the movie would fail for want
    // of a stream before its frame size was looked at.
    ogg_page_checksum_set(&page);
    return movie;
}

class TheoraStreamTest : public imagetest::LoggedTest {
protected:
    void TearDown() override {
        // Clears the registrations while movies_ still holds the bytes, so that none of these
        // names outlives its data.
        for (const std::string& name : names_) RegisterMemoryFile(name.c_str(), nullptr, 0);
        LoggedTest::TearDown();
    }
    // Registers the movie's bytes under a name of its own for the length of the test.
    TString Movie(const samplemovie::Options& options) {
        movies_.push_back(samplemovie::Make(options));
        // The number is the count of names so far, giving test0, test1 and so on, so several
        // movies can be registered within one test.
        names_.push_back("movies/test" + std::to_string(names_.size()) + ".ogv");
        RegisterMemoryFile(names_.back().c_str(), movies_.back().data(),
                           static_cast<std::uint32_t>(movies_.back().size()));
        return TString(names_.back().c_str());
    }
    // Registers arbitrary bytes as a movie. Movie() supplies a fresh name with a frameless movie;
    // the bytes then replace that movie's storage, so the name has to be registered again with the
    // new address and size.
    TString Bytes(std::string bytes) {
        samplemovie::Options none;
        none.frames = 0;
        const TString name = Movie(none);
        movies_.back() = std::move(bytes);
        RegisterMemoryFile(name, movies_.back().data(), static_cast<std::uint32_t>(movies_.back().size()));
        return name;
    }
    // The quadrant colours at their centres, as the pattern's Y'CbCr converts.
    static void ExpectPattern(const PixelTexture& texture, std::uint32_t width, std::uint32_t height) {
        // For 64x48 the centres are x 16 and 48, y 12 and 36. Quadrants run row by row: 1 is top
        // right, 2 is bottom left.
        const std::uint32_t xs[2] = {width / 4, width * 3 / 4}, ys[2] = {height / 4, height * 3 / 4};
        for (int q = 0; q < 4; ++q) {
            const samplemovie::Colour& c = samplemovie::kQuadrants[q];
            EXPECT_PRED3(Near, texture.At(xs[q % 2], ys[q / 2]), YuvToRgb(c.y, c.cb, c.cr), 12) << "quadrant " << q;
        }
        // The picture's corners belong to it, not to the black frame around it.
        EXPECT_PRED3(Near, texture.At(0, 0), YuvToRgb(235, 128, 128), 24);
        // The corners get double the tolerance of the centres, since they can lie right against
        // the border, where lossy coding blurs most.
        EXPECT_PRED3(Near, texture.At(width - 1, height - 1), YuvToRgb(41, 240, 110), 24);
    }

    std::vector<std::string> movies_;
    std::vector<std::string> names_;
};

TEST(YuvToRgb, StudioRangeConversion) {
    struct Case {
        int y, cb, cr;
        std::uint32_t rgb;
    };
    // Luma runs from 16 for black to 235 for white, and chroma is neutral at 128: y = 128 gives
    // (128 - 16) * 255 / 219 = 130, or 0x82. Luma 0 and 255 and the last row's extreme chroma must
    // clamp instead of wrapping into other channels.
    const Case cases[] = {
        {128, 128, 128, 0xFF828282u}, {16, 128, 128, 0xFF000000u},  {235, 128, 128, 0xFFFFFFFFu},
        {0, 128, 128, 0xFF000000u},   {255, 128, 128, 0xFFFFFFFFu}, {81, 90, 240, 0xFFFF0000u},
        {145, 54, 34, 0xFF00FF01u},   {41, 240, 110, 0xFF0000FFu},  {128, 0, 255, 0xFFFF4D00u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(YuvToRgb(c.y, c.cb, c.cr), c.rgb) << c.y << " " << c.cb << " " << c.cr;
    }
}

TEST_F(TheoraStreamTest, PlaysThePatternInEveryLayout) {
    struct Case {
        int format, width, height, offsetX, offsetY;
        bool otherStreamFirst;
    };
    // The formats differ in chroma subsampling. The odd offset 5 with 422 starts the picture
    // between two chroma samples, and the last case puts another stream ahead of the Theora one.
    const Case cases[] = {
        {420, 64, 48, 0, 0, false}, {420, 64, 48, 8, 6, false}, {422, 48, 32, 5, 3, false},
        {444, 40, 24, 7, 9, false}, {420, 64, 48, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.format << " " << c.offsetX << "," << c.offsetY);
        samplemovie::Options options;
        options.pixelFormat = c.format;
        options.pictureWidth = c.width;
        options.pictureHeight = c.height;
        options.offsetX = c.offsetX;
        options.offsetY = c.offsetY;
        options.otherStreamFirst = c.otherStreamFirst;
        options.frames = 3;
        TTheoraStream stream;
        ASSERT_TRUE(stream.Open(Movie(options)));
        // The size is the picture's, not the coded frame's: 40x24 at offset 7,9 needs at least
        // 48x48 coded pixels, yet 40 and 24 are reported.
        EXPECT_EQ(stream.GetFrameWidth(), static_cast<std::uint32_t>(c.width));
        EXPECT_EQ(stream.GetFrameHeight(), static_cast<std::uint32_t>(c.height));
        PixelTexture texture(stream.GetFrameWidth(), stream.GetFrameHeight());
        for (int frame = 0; frame < 3; ++frame) {
            ASSERT_EQ(stream.DecodeNextFrame(), TTheoraStream::TStep::kPicture) << frame;
        }
        ASSERT_TRUE(stream.CopyToTexture(texture));
        EXPECT_EQ(texture.lockMode, 2);
        ExpectPattern(texture, c.width, c.height);
        EXPECT_EQ(stream.DecodeNextFrame(), TTheoraStream::TStep::kEnded);
        // The end is lasting: asking again gives the same answer.
        EXPECT_EQ(stream.DecodeNextFrame(), TTheoraStream::TStep::kEnded);
    }
    EXPECT_NE(Log().find("is Theora 64x48 25.00 fps video"), std::string::npos) << Log();
    EXPECT_NE(Log().find("Encoded frame content is 64x48 with 8x6 offset"), std::string::npos) << Log();
}

TEST_F(TheoraStreamTest, FramePeriodStaysUsable) {
    struct Case {
        std::uint32_t numerator, denominator;
        int period;
    };
    // The period is 1000 * denominator / numerator, rounded down and held between 1 and 60000 ms:
    // 1001000 / 30000 gives 33, 100000 fps would give 0 and becomes 1, and one frame in 120 s is
    // cut to 60000.
    const Case cases[] = {{25, 1, 40}, {30000, 1001, 33}, {100000, 1, 1}, {1, 120, 60000}, {0xFFFFFFFFu, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.numerator << "/" << c.denominator);
        samplemovie::Options options;
        options.fpsNumerator = c.numerator;
        options.fpsDenominator = c.denominator;
        TTheoraStream stream;
        ASSERT_TRUE(stream.Open(Movie(options)));
        EXPECT_EQ(stream.GetFramePeriodMs(), c.period);
        EXPECT_EQ(stream.DecodeNextFrame(), TTheoraStream::TStep::kPicture);
    }
}

TEST_F(TheoraStreamTest, BrokenMoviesAreRefusedWithALogLine) {
    samplemovie::Options zeroDenominator, zeroNumerator;
    zeroDenominator.fpsDenominator = 0;
    zeroNumerator.fpsNumerator = 0;
    const std::string whole = samplemovie::Make({});
    struct Case {
        const char* label;
        TString name;
        const char* logged;
    };
    // The two oversized movies test separate limits: 16400x16 is too wide with just 262400 pixels,
    // while 16384x4112 is narrower but has 67371008. Their sides are multiples of 16, so the
    // macroblock counts divide evenly.
    const Case cases[] = {
        {"zero denominator", Movie(zeroDenominator), "is damaged"},
        {"zero numerator", Movie(zeroNumerator), "is damaged"},
        {"not a movie", Bytes(std::string(300000, 'x')), "is damaged: no Theora stream"},
        {"empty", Bytes(""), "is damaged: no Theora stream"},
        {"cut in its headers", Bytes(whole.substr(0, 200)), "is damaged"},
        {"frames wider than any picture", Bytes(WithFrameSize(whole, 16400, 16)),
         "is damaged: its frames are larger than any picture"},
        {"frames of more pixels than any picture", Bytes(WithFrameSize(whole, 16384, 4112)),
         "is damaged: its frames are larger than any picture"},
        {"missing", TString("movies/absent.ogv"), "Movie movies/absent.ogv cannot be opened."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TTheoraStream stream;
        EXPECT_FALSE(stream.Open(c.name));
        // After a failed Open the stream still answers: period 0 and an immediate end.
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(stream.GetFramePeriodMs(), 0);
        EXPECT_EQ(stream.DecodeNextFrame(), TTheoraStream::TStep::kEnded);
        EXPECT_NE(Log().find(std::string("Movie ") + c.name.CStr()), std::string::npos) << Log();
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    }
}

TEST_F(TheoraStreamTest, DamagedFrameEndsTheMovie) {
    samplemovie::Options options;
    options.frames = 5;
    // Frames count from 0, so two pictures come out before the damage. Frames 3 and 4 are intact
    // but never reached, as the stream ends after reporting kDamaged once.
    options.damagedFrame = 2;
    TTheoraStream stream;
    const TString name = Movie(options);
    ASSERT_TRUE(stream.Open(name));
    EXPECT_EQ(stream.DecodeNextFrame(), TTheoraStream::TStep::kPicture);
    EXPECT_EQ(stream.DecodeNextFrame(), TTheoraStream::TStep::kPicture);
    EXPECT_EQ(stream.DecodeNextFrame(), TTheoraStream::TStep::kDamaged);
    EXPECT_EQ(stream.DecodeNextFrame(), TTheoraStream::TStep::kEnded);
    EXPECT_NE(Log().find(std::string("Movie ") + name.CStr() + " is damaged: a frame does not decode"),
              std::string::npos)
        << Log();
}

}  // namespace
}  // namespace TS50
