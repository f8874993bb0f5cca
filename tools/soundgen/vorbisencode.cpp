/*
 * Synthesises short sounds from formulas and compresses PCM into Ogg Vorbis bytes held in memory.
 * The tune is mixed in doubles, where notes can be summed without rounding, and turned into 16-bit
 * samples once at the end; the plain tone and the button click convert each sample as they compute
 * it. The encoder takes such samples, interleaved by channel, and passes them through libvorbis
 * for packets and libogg for pages. No state is kept between calls, so equal arguments give equal
 * samples.
 */
#include "tools/soundgen/vorbisencode.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

constexpr double kPi = 3.14159265358979323846;

// An ogg_page only points into buffers owned by the stream, so its bytes are copied out before the
// next libogg call can reuse them.
void AppendPage(std::vector<std::uint8_t>& out, const ogg_page& page) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
}

}  // namespace

std::int16_t ToSample(double value) {
    // Scaling by 32767 keeps both ends in range: 1.0 gives 32767 and -1.0 gives -32767. Without
    // the clamp, a loud mix would overflow the cast.
    return static_cast<std::int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32767.0));
}

double NoteFrequency(int semitonesFromA4) { return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0); }

void AddNote(std::vector<double>& mix, int rate, double start, double length, double frequency, double level,
             double decay) {
    const auto frames = mix.size();
    // start and length are in seconds and must not be negative, since both become unsigned frame
    // numbers. At rate 44100, a start of 0.25 gives frame 11025.
    const auto first = static_cast<std::size_t>(start * rate);
    const auto count = static_cast<std::size_t>(length * rate);
    for (std::size_t i = 0; i < count && first + i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double attack = std::min(1.0, t / 0.005);
        // Falls linearly over the last 20 ms: a 0.25 s note is at half strength at t = 0.24.
        const double release = std::min(1.0, (length - t) / 0.02);
        const double envelope = level * attack * release * std::exp(-t * decay);
        const double phase = 2.0 * kPi * frequency * t;
        mix[first + i] += envelope * (std::sin(phase) + 0.3 * std::sin(2.0 * phase));
    }
}

std::vector<std::uint8_t> EncodeVorbis(const std::vector<std::int16_t>& samples, int channels, int rate, float quality,
                                       int serial) {
    std::vector<std::uint8_t> out;
    // Also protects the division by channels below.
    if (channels < 1) return out;
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, serial);

    ogg_packet header, commentHeader, codeHeader;
    // The three header packets must enter the stream in this order, before any audio packet.
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentHeader, &codeHeader);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentHeader);
    ogg_stream_packetin(&stream, &codeHeader);
    ogg_page page;
    // The audio starts on a page of its own, as decoders expect.
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    // Samples left over after the last whole frame are ignored.
    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    constexpr std::size_t kChunk = 1024;
    // 2500 frames go in as 1024, 1024 and 452, followed by a final pass of 0. Empty input goes
    // straight to that pass and still yields a stream with headers.
    for (std::size_t at = 0;; at += kChunk) {
        const std::size_t count = at < frames ? std::min(kChunk, frames - at) : 0;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (std::size_t i = 0; i < count; ++i) {
                // libvorbis wants one float array per channel, so the interleaving is undone here:
                // in stereo, frame 3 of channel 1 is sample 7.
                for (int c = 0; c < channels; ++c) buffer[c][i] = samples[(at + i) * channels + c] / 32768.0f;
            }
        }
        // A count of 0 marks the end of the data.
        vorbis_analysis_wrote(&dsp, static_cast<int>(count));
        // One chunk may complete several blocks or none, so this drains whatever is ready. Packets
        // come out through the bitrate calls, which is why vorbis_analysis gets no packet.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) AppendPage(out, page);
            }
        }
        if (count == 0) break;
    }
    while (ogg_stream_flush(&stream, &page) != 0) AppendPage(out, page);

    // Cleared in reverse order of setup, because the block refers to the dsp state and that refers
    // to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<std::int16_t> Sine(double seconds, int channels, int rate, double frequency, double level) {
    const auto frames = static_cast<std::size_t>(seconds * rate);
    std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const std::int16_t value = ToSample(level * std::sin(2.0 * kPi * frequency * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c) samples[i * channels + c] = value;
    }
    return samples;
}

std::vector<std::int16_t> MusicLoop(int rate) {
    // Four chords of one second (A minor, F, C, G), each a bass note under four eighth-note arpeggio steps. Every
    // note has died away before the loop ends, so the end joins the start without a step.
    const int roots[4] = {-24, -28, -21, -26};
    const int arpeggios[4][4] = {{0, 3, 7, 12}, {0, 4, 7, 12}, {0, 4, 7, 12}, {0, 4, 7, 11}};
    const auto frames = static_cast<std::size_t>(4 * rate);
    std::vector<double> mix(frames, 0.0);
    for (int chord = 0; chord < 4; ++chord) {
        // The bass lies an octave below the root and the arpeggio starts an octave above it: root
        // -24 gives 55 Hz and 220 Hz. Arpeggio steps don't overlap, so the peak stays below 1.3 *
        // (0.25 + 0.18) = 0.559 and nothing clips.
        AddNote(mix, rate, chord, 1.0, NoteFrequency(roots[chord] - 12), 0.25, 2.0);
        for (int step = 0; step < 4; ++step) {
            AddNote(mix, rate, chord + step * 0.25, 0.25, NoteFrequency(roots[chord] + 12 + arpeggios[chord][step]),
                    0.18, 6.0);
        }
    }
    std::vector<std::int16_t> samples(frames);
    for (std::size_t i = 0; i < frames; ++i) samples[i] = ToSample(mix[i]);
    return samples;
}

std::vector<std::int16_t> Click(int rate) {
    // A short wooden tick: a falling 2 kHz tone over a burst of decaying noise, 40 ms in all.
    const auto frames = static_cast<std::size_t>(0.04 * rate);
    std::vector<std::int16_t> samples(frames);
    // The fixed seed makes the noise the same on every call. It must not be zero, or the xorshift
    // steps would produce only zeros.
    std::uint32_t noise = 0x2545F491u;
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / rate;
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        const double white = static_cast<double>(noise) / 2147483648.0 - 1.0;
        // The pitch heard is the slope of the phase, 2000 - 16000 * t, so it falls from 2000 Hz to
        // 1360 Hz at 40 ms, twice as fast as the factor 8000 suggests.
        const double tone = std::sin(2.0 * kPi * (2000.0 - 8000.0 * t) * t);
        const double attack = std::min(1.0, t / 0.001);
        const double release = std::min(1.0, (0.04 - t) / 0.005);
        samples[i] = ToSample(attack * release * std::exp(-t * 120.0) * (0.5 * tone + 0.3 * white));
    }
    return samples;
}

}  // namespace soundgen
