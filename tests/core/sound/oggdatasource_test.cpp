#include "core/sound/oggdatasource.h"

#include <gtest/gtest.h>
#include <ogg/ogg.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/settings.h"
#include "core/sound/sound.h"
#include "tests/core/file/filetestsupport.h"
#include "tests/support/testpaths.h"
#include "tools/soundgen/vorbisencode.h"

namespace oggdatasource_test {

using namespace TS50;

std::string AsString(const std::vector<std::uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// A 440 Hz sine at half of full scale, encoded.
std::vector<std::uint8_t> SineOgg(double seconds, int channels, int rate, int serial = 1) {
    return soundgen::EncodeVorbis(soundgen::Sine(seconds, channels, rate, 440.0, 0.5), channels, rate, 0.3f, serial);
}

// Twelve seconds of the sample music, mono: enough pages that half the file still holds whole audio pages.
std::vector<std::uint8_t> MusicOgg() {
    const std::vector<std::int16_t> loop = soundgen::MusicLoop(22050);
    std::vector<std::int16_t> music;
    for (int i = 0; i < 3; ++i) music.insert(music.end(), loop.begin(), loop.end());
    return soundgen::EncodeVorbis(music, 1, 22050);
}

// Two files one after the other: a chained file whose links are the two.
std::vector<std::uint8_t> Chained(std::vector<std::uint8_t> first, const std::vector<std::uint8_t>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The file with bytes spoiled all through its middle third.
std::vector<std::uint8_t> WithSpoiledMiddle(std::vector<std::uint8_t> file) {
    for (std::size_t at = file.size() / 3; at < file.size() * 2 / 3; at += 97) file[at] ^= 0x5A;
    return file;
}

constexpr std::uint8_t kCanary = 0xA5;

// Reads into a block with guard bytes behind it; the guard must come back untouched.
struct GuardedRead {
    std::uint32_t got = 0;
    std::vector<std::uint8_t> bytes;
    bool guardIntact = true;
};
GuardedRead ReadGuarded(TSoundDataSource& source, std::uint32_t position, std::uint32_t count) {
    std::vector<std::uint8_t> block(count + 256, kCanary);
    GuardedRead read;
    read.got = source.Read(block.data(), position, count);
    read.guardIntact = std::all_of(block.begin() + count, block.end(), [](std::uint8_t b) { return b == kCanary; });
    block.resize(std::min(read.got, count));
    read.bytes = std::move(block);
    return read;
}

// The whole PCM of a source, read in steps as the spooler would.
std::vector<std::int16_t> DecodeAll(TSoundDataSource& source, std::uint32_t step = 65536) {
    std::vector<std::int16_t> pcm;
    std::uint32_t position = 0;
    for (;;) {
        const GuardedRead read = ReadGuarded(source, position, step);
        EXPECT_TRUE(read.guardIntact);
        EXPECT_LE(read.got, step);
        if (read.got == 0) break;
        const std::size_t at = pcm.size();
        pcm.resize(at + read.got / 2);
        std::memcpy(pcm.data() + at, read.bytes.data(), read.got / 2 * 2);
        position += read.got;
    }
    return pcm;
}

class OggSourceTest : public file_test::FileLayerTest {
protected:
    void SetUp() override {
        file_test::FileLayerTest::SetUp();
        keepBefore_ = GetSetting("keepogguncompressed");
    }
    void TearDown() override {
        SetSetting("keepogguncompressed", keepBefore_);
        RegisterOggDataSource();
        file_test::FileLayerTest::TearDown();
    }
    // Writes the file among the game's data and answers its name there.
    std::string Put(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        Write("assets/" + name, AsString(bytes));
        RegisterFolderFiles("assets", "");
        return name;
    }
    std::string Log() const { return ReadFile(root_ + "/log/logfile.txt"); }

    // Writes the file as "sounds/case.ogg" and opens it both ways, streaming from the file and decoding from a
    // copy in memory; check(source, opened) runs on each.
    template <typename Check>
    void OpenBothWays(const std::string& label, const std::vector<std::uint8_t>& bytes, Check check) {
        const std::string name = Put("sounds/case.ogg", bytes);
        for (const bool streaming : {true, false}) {
            SCOPED_TRACE(label + (streaming ? ", streaming" : ", in memory"));
            TOggDataSource source;
            check(source, source.Open(name.c_str(), streaming));
        }
    }

    TString keepBefore_;
};

TEST_F(OggSourceTest, GeneratedFilesDecodeToTheirLengthFormatAndTone) {
    const struct {
        const char* name;
        int channels, rate;
        double seconds;
    } cases[] = {
        {"mono 22.05 kHz", 1, 22050, 1.0},
        {"stereo 44.1 kHz", 2, 44100, 2.5},
        {"mono 8 kHz, a tenth of a second", 1, 8000, 0.1},
        {"stereo 48 kHz, shorter than one block", 2, 48000, 0.004},
    };
    for (const auto& c : cases) {
        OpenBothWays(c.name, SineOgg(c.seconds, c.channels, c.rate), [&](TOggDataSource& source, bool opened) {
            ASSERT_TRUE(opened);
            const auto frames = static_cast<std::uint64_t>(c.seconds * c.rate);
            EXPECT_EQ(source.GetChannels(), c.channels);
            EXPECT_EQ(source.GetSampleRate(), c.rate);
            EXPECT_EQ(source.GetByteLength(), frames * c.channels * 2);
            EXPECT_NEAR(source.GetDuration(), c.seconds, 1e-6);
            const std::vector<std::int16_t> pcm = DecodeAll(source);
            ASSERT_EQ(pcm.size(), frames * c.channels);
            if (c.seconds < 0.05) return;
            int crossings = 0;
            int peak = 0;
            for (std::size_t i = 1; i < frames; ++i) {
                if ((pcm[(i - 1) * c.channels] < 0) != (pcm[i * c.channels] < 0)) ++crossings;
                peak = std::max(peak, std::abs(static_cast<int>(pcm[i * c.channels])));
            }
            EXPECT_NEAR(crossings, 2 * 440 * c.seconds, 3);
            EXPECT_NEAR(peak, 16384, 1600);
        });
    }
}

TEST_F(OggSourceTest, ReadsAnywhereMatchTheSequentialDecodeAndStopAtTheEnd) {
    const std::string name = Put("sounds/tone.ogg", SineOgg(1.0, 2, 22050));
    TOggDataSource source;
    ASSERT_TRUE(source.Open(name.c_str(), true));
    const std::vector<std::int16_t> whole = DecodeAll(source);
    const auto length = static_cast<std::uint32_t>(source.GetByteLength());
    ASSERT_EQ(whole.size() * 2, length);
    const struct {
        const char* name;
        std::uint32_t position, count, expected;
    } cases[] = {
        {"middle, after a seek", length / 2 - length / 2 % 4, 4000, 4000},
        {"back to the start", 0, 4000, 4000},
        {"a part frame is not delivered", 400, 4003, 4000},
        {"the last bytes only", length - 100, 1000, 100},
        {"at the end", length, 1000, 0},
        {"past the end", length + 4000, 1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GuardedRead read = ReadGuarded(source, c.position, c.count);
        EXPECT_TRUE(read.guardIntact);
        ASSERT_EQ(read.got, c.expected);
        EXPECT_EQ(std::memcmp(read.bytes.data(), whole.data() + c.position / 2, read.got), 0);
    }
}

// Held sounds under two seconds become PCM; longer ones stay compressed unless "keepogguncompressed" was on when
// the builder was registered; streamed sounds always decode as they play.
TEST_F(OggSourceTest, InMemorySoundsArePcmWhenShortOrWhenKeptUncompressed) {
    const std::string shortName = Put("sounds/short.ogg", SineOgg(1.5, 1, 8000));
    const std::string longName = Put("sounds/long.ogg", SineOgg(10.0, 1, 8000));
    const struct {
        const char* name;
        std::string file;
        bool streaming;
        const char* keepAtRegistration;
        const char* keepLater;
        bool pcm;
    } cases[] = {
        {"short, held", shortName, false, "0", "0", true},
        {"long, held", longName, false, "0", "0", false},
        {"long, held, kept uncompressed", longName, false, "1", "1", true},
        {"short, streamed", shortName, true, "1", "1", false},
        {"long, streamed, kept uncompressed", longName, true, "1", "1", false},
        // Builds run on the loader thread: the setting counts as it was at registration, on the main thread.
        {"long, held, setting switched on after registration", longName, false, "0", "1", false},
        {"long, held, setting switched off after registration", longName, false, "1", "0", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetSetting("keepogguncompressed", c.keepAtRegistration);
        RegisterOggDataSource();
        SetSetting("keepogguncompressed", c.keepLater);
        const std::shared_ptr<TSoundDataSource> source = CreateSoundDataSource(c.file.c_str(), c.streaming);
        ASSERT_TRUE(source);
        EXPECT_EQ(dynamic_cast<TMemDataSource*>(source.get()) != nullptr, c.pcm);
        EXPECT_EQ(source->GetChannels(), 1);
        EXPECT_EQ(source->GetByteLength(), static_cast<std::uint64_t>(source->GetDuration() * 8000 + 0.5) * 2);
        EXPECT_EQ(DecodeAll(*source).size() * 2, source->GetByteLength());
    }
}

TEST_F(OggSourceTest, SoundFileIsFoundWithTheOggExtension) {
    RegisterOggDataSource();
    Put("audio/sfx/typing.ogg", SineOgg(0.2, 1, 8000));
    EXPECT_STREQ(FindSoundFile("audio/sfx/typing").CStr(), "audio/sfx/typing.ogg");
    const std::shared_ptr<TSoundDataSource> source = CreateSoundDataSource("audio/sfx/typing", true);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->GetSampleRate(), 8000);
    EXPECT_TRUE(FindSoundFile("audio/sfx/missing").IsEmpty());
}

// The file with the sample rate of its identification header replaced, its page checksum made good again, so that
// only the rate is wrong.
std::vector<std::uint8_t> WithSampleRate(std::vector<std::uint8_t> file, std::uint32_t rate) {
    // The first page holds the identification header alone: 27 bytes of page header, one lacing value, then the
    // packet, whose rate follows its type, "vorbis", the version and the channel count.
    constexpr std::size_t kBody = 28, kRate = kBody + 12;
    for (int i = 0; i < 4; ++i) file[kRate + i] = static_cast<std::uint8_t>(rate >> (8 * i));
    ogg_page page{};
    page.header = file.data();
    page.header_len = kBody;
    page.body = file.data() + kBody;
    page.body_len = file[27];
    ogg_page_checksum_set(&page);
    return file;
}

// Files that are not Ogg Vorbis, or whose headers are cut short, or whose format no device plays, are refused
// with a log line, and the sound made from one fails to load with its own line.
TEST_F(OggSourceTest, CorruptFilesAreRefusedWithALogLine) {
    RegisterOggDataSource();
    const std::vector<std::uint8_t> good = SineOgg(0.5, 2, 22050);
    std::vector<std::uint8_t> badMagic = good;
    badMagic[0] = 'X';
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"a wave file", {'R', 'I', 'F', 'F', 36, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}},
        {"first page spoiled", badMagic},
        {"headers cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 200)},
        {"only the first page", std::vector<std::uint8_t>(good.begin(), good.begin() + 58)},
        {"three channels", soundgen::EncodeVorbis(soundgen::Sine(0.5, 3, 22050, 440.0, 0.5), 3, 22050)},
        {"a rate of 400 kHz", WithSampleRate(good, 400000)},
        {"a rate of 50 Hz", WithSampleRate(good, 50)},
    };
    for (const auto& c : cases) {
        OpenBothWays(c.name, c.bytes, [](TOggDataSource& source, bool opened) {
            EXPECT_FALSE(opened);
            EXPECT_EQ(source.GetByteLength(), 0u);
            EXPECT_EQ(source.Read(std::vector<std::uint8_t>(64).data(), 0, 64), 0u);
        });
        auto sound = std::make_shared<TSound>(TString("sounds/case.ogg"), 0, false);
        EXPECT_FALSE(sound->Process());
        EXPECT_FALSE(sound->Play(false, 0.0f));
    }
    EXPECT_NE(Log().find("OGG file could not be opened"), std::string::npos) << Log();
    EXPECT_NE(Log().find("3 channels at 22050 Hz cannot be played"), std::string::npos) << Log();
    EXPECT_NE(Log().find("2 channels at 400000 Hz cannot be played"), std::string::npos) << Log();
    EXPECT_NE(Log().find("TSound Loader: No valid sound file found: sounds/case.ogg"), std::string::npos) << Log();
}

// Files damaged behind their headers open, and every read delivers whole frames inside the caller's block, no
// more than the source announced; held as PCM they keep what could be decoded.
TEST_F(OggSourceTest, DamagedAudioIsReadOnlyAsFarAsItDecodes) {
    const std::vector<std::uint8_t> good = MusicOgg();
    const std::vector<std::uint8_t> chained = Chained(SineOgg(0.5, 1, 22050, 1), SineOgg(0.5, 2, 22050, 2));
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int channels;
        std::uint64_t maxLength;
    } cases[] = {
        {"cut in half", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2), 1, 12 * 22050 * 2},
        {"pages spoiled in the middle", WithSpoiledMiddle(good), 1, 12 * 22050 * 2},
        {"chained to a stream of another shape", chained, 1, 11025 * 2},
    };
    for (const auto& c : cases) {
        OpenBothWays(c.name, c.bytes, [&](TOggDataSource& source, bool opened) {
            ASSERT_TRUE(opened);
            EXPECT_EQ(source.GetChannels(), c.channels);
            EXPECT_LE(source.GetByteLength(), c.maxLength);
            const std::vector<std::int16_t> pcm = DecodeAll(source, 10001);
            EXPECT_LE(pcm.size() * 2, source.GetByteLength());
            EXPECT_EQ(pcm.size() % c.channels, 0u);
            TMemDataSource held(source);
            EXPECT_LE(held.GetByteLength(), source.GetByteLength());
            EXPECT_EQ(DecodeAll(held).size() * 2, held.GetByteLength());
            EXPECT_EQ(ReadGuarded(held, static_cast<std::uint32_t>(held.GetByteLength()), 64).got, 0u);
        });
    }
}

// The file with the position its last page claims set to granule, the page's checksum made good again.
std::vector<std::uint8_t> WithLastGranule(std::vector<std::uint8_t> file, std::int64_t granule) {
    // Each page: 27 bytes of header, a lacing value per segment, then the body the lacing values add up to.
    std::size_t last = 0;
    for (std::size_t at = 0; at + 27 <= file.size();) {
        last = at;
        const std::size_t header = 27 + file[at + 26];
        std::size_t body = 0;
        for (std::size_t i = at + 27; i < at + header; ++i) body += file[i];
        at += header + body;
    }
    for (int i = 0; i < 8; ++i)
        file[last + 6 + i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(granule) >> (8 * i));
    ogg_page page{};
    page.header = file.data() + last;
    page.header_len = 27 + file[last + 26];
    page.body = page.header + page.header_len;
    page.body_len = static_cast<long>(file.size() - last) - page.header_len;
    ogg_page_checksum_set(&page);
    return file;
}

// A file whose last page claims a position near the 64-bit limit keeps a length that neither wraps nor overflows
// (counted up to a bound, with a log line); reading it still delivers just the audio that is there.
TEST_F(OggSourceTest, FilesClaimingAHugeLengthKeepOneThatDoesNotWrap) {
    // The library takes a link's start from its first audio page and its end from its last: the files are long
    // enough to have more than one.
    constexpr std::int64_t kHuge = INT64_MAX - 5;
    const std::vector<std::uint8_t> chained =
        Chained(WithLastGranule(SineOgg(4.0, 1, 22050, 1), kHuge), WithLastGranule(SineOgg(4.0, 1, 22050, 2), kHuge));
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        int channels;
        std::size_t frames;
    } cases[] = {
        // Four bytes a frame: 2^62 frames would wrap to a few bytes.
        {"stereo, claiming 2^62 frames", WithLastGranule(SineOgg(4.0, 2, 22050), (std::int64_t{1} << 62) + 10), 2,
         4 * 22050},
        // Two links near the limit: their sum overflows.
        {"two mono links, each claiming 2^63 frames", chained, 1, 2 * 4 * 22050},
    };
    for (const auto& c : cases) {
        OpenBothWays(c.name, c.bytes, [&](TOggDataSource& source, bool opened) {
            ASSERT_TRUE(opened);
            EXPECT_GT(source.GetByteLength(), std::uint64_t{1} << 60);
            EXPECT_NEAR(source.GetDuration() * 22050 * c.channels * 2, static_cast<double>(source.GetByteLength()),
                        1e-6 * static_cast<double>(source.GetByteLength()));
            // The encoder may pad the last packet by a block at most.
            const std::vector<std::int16_t> pcm = DecodeAll(source, 10001);
            EXPECT_GE(pcm.size(), c.frames * c.channels * 9 / 10);
            EXPECT_LE(pcm.size(), (c.frames + 4096) * c.channels);
        });
    }
    EXPECT_NE(Log().find("OGG file claims more than"), std::string::npos) << Log();
}

// Held uncompressed, a file whose last page claims 2^62 frames costs the memory of the audio it holds, not of the
// two gigabytes its claim would fill; the held copy keeps what was decoded, with a log line.
TEST_F(OggSourceTest, AHeldCopyOfAFileClaimingAHugeLengthTakesOnlyTheMemoryOfItsAudio) {
    const std::string name =
        Put("sounds/huge.ogg", WithLastGranule(SineOgg(4.0, 2, 22050), (std::int64_t{1} << 62) + 10));
    SetSetting("keepogguncompressed", "1");
    RegisterOggDataSource();
    auto peakBytes = [] {
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        return static_cast<std::int64_t>(usage.ru_maxrss) * 1024;
    };
    const std::int64_t peakBefore = peakBytes();
    const std::shared_ptr<TSoundDataSource> source = CreateSoundDataSource(name.c_str(), false);
    const std::int64_t peakAfter = peakBytes();
    ASSERT_TRUE(source);
    ASSERT_NE(dynamic_cast<TMemDataSource*>(source.get()), nullptr);
    EXPECT_LT(peakAfter - peakBefore, std::int64_t{256} << 20);
    EXPECT_GE(source->GetByteLength(), 4u * 22050 * 4 * 9 / 10);
    EXPECT_LE(source->GetByteLength(), (4u * 22050 + 4096) * 4);
    EXPECT_EQ(DecodeAll(*source).size() * 2, source->GetByteLength());
    EXPECT_NE(Log().find("TMemDataSource: the sound gave"), std::string::npos) << Log();
}

// Sets a stretch of the stack below the caller to all ones. When the decoder library's seek in a damaged file goes
// wrong it reads a packet it never set; over ones that packet says "no position", and that seek never returns: a
// read that still used it hangs every time here, not only when the stack happens to hold ones.
__attribute__((noinline)) void PaintStackWithOnes() {
    volatile std::uint8_t area[64 * 1024];
    for (volatile std::uint8_t& byte : area) byte = 0xFF;
}

// Reads that jump about in damaged files end, and deliver there what reading through from the start delivered;
// where that stopped, they deliver nothing. One kept fuzz input damages a file so that the decoder library's own
// seek to its middle never returns.
TEST_F(OggSourceTest, ReadsAnywhereInADamagedFileEndAndMatchTheReadThrough) {
    const std::vector<std::uint8_t> good = MusicOgg();
    const std::string kept = ReadFile(std::string(BRASSMOOR_FUZZ_CORPUS) + "/ogg_source/seek-that-never-returns.ogg");
    const std::vector<std::uint8_t> endless(kept.begin(), kept.end());
    ASSERT_FALSE(endless.empty());
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"pages spoiled in the middle", WithSpoiledMiddle(good)},
        {"cut in half", std::vector<std::uint8_t>(good.begin(), good.begin() + good.size() / 2)},
        {"the library's seek would never return", endless},
    };
    for (const auto& c : cases) {
        OpenBothWays(c.name, c.bytes, [&](TOggDataSource& source, bool opened) {
            ASSERT_TRUE(opened);
            const std::vector<std::int16_t> whole = DecodeAll(source, 10001);
            const auto through = static_cast<std::uint32_t>(whole.size() * 2);
            const std::uint32_t frame = static_cast<std::uint32_t>(source.GetChannels()) * 2;
            // A damaged file may claim any length.
            const auto length = static_cast<std::uint32_t>(std::min<std::uint64_t>(source.GetByteLength(), 4u << 20));
            for (const std::uint32_t position : {length / 2, 0u, length / 4, through, length - 8, length / 3}) {
                const std::uint32_t at = position - position % frame;
                SCOPED_TRACE(at);
                PaintStackWithOnes();
                const GuardedRead read = ReadGuarded(source, at, 4096);
                EXPECT_TRUE(read.guardIntact);
                if (at >= through) {
                    EXPECT_EQ(read.got, 0u);
                    continue;
                }
                ASSERT_LE(read.got, through - at);
                EXPECT_EQ(std::memcmp(read.bytes.data(), whole.data() + at / 2, read.got), 0);
            }
        });
    }
}

// The sample sounds under assets/sounds are what the generator makes (run "tool_soundgen assets/sounds" after changing
// it): same format and length, close to what it synthesises, which starts and ends near silence so that the
// music's loop joins without a click.
TEST_F(OggSourceTest, SampleSoundsHaveTheShapeOfTheirGenerator) {
    const struct {
        const char* file;
        std::vector<std::int16_t> made;
        int rate;
    } cases[] = {
        {"music_loop.ogg", soundgen::MusicLoop(22050), 22050},
        {"click.ogg", soundgen::Click(44100), 44100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TOggDataSource source;
        ASSERT_TRUE(source.Open(TString("::") + BRASSMOOR_ASSETS + "/sounds/" + c.file, true));
        EXPECT_EQ(source.GetChannels(), 1);
        EXPECT_EQ(source.GetSampleRate(), c.rate);
        ASSERT_EQ(source.GetByteLength(), c.made.size() * 2);
        const std::vector<std::int16_t> pcm = DecodeAll(source);
        ASSERT_EQ(pcm.size(), c.made.size());
        // Lossy, but close: the error carries under a tenth of the signal's energy.
        double signal = 0, error = 0;
        for (std::size_t i = 0; i < pcm.size(); ++i) {
            signal += static_cast<double>(c.made[i]) * c.made[i];
            error += static_cast<double>(pcm[i] - c.made[i]) * (pcm[i] - c.made[i]);
        }
        EXPECT_LT(error, signal * 0.1);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_LT(std::abs(c.made[i]), 600) << i;
            EXPECT_LT(std::abs(c.made[c.made.size() - 1 - i]), 600) << i;
        }
    }
}

}  // namespace oggdatasource_test
