#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "core/sound/sounddatasource.h"

namespace TS50 {

struct TOggStream;

// Ogg Vorbis decoded on demand, either streaming from the engine file or from a copy of the whole compressed file
// in memory. Only the first logical stream's format counts: a chained stream that changes its channel count or
// rate ends the data there, so the caller never gets samples of another shape. A damaged page skips to the next
// good one; any other decoding error ends the data with a log line. Files of more than two channels, or of a rate
// outside 100 Hz .. 200 kHz, are refused: the sound device cannot play them.
class TOggDataSource final : public TSoundDataSource {
public:
    TOggDataSource();
    ~TOggDataSource() override;
    TOggDataSource(const TOggDataSource&) = delete;
    TOggDataSource& operator=(const TOggDataSource&) = delete;

    // Opens the file (or the name + ".ogg"); false without a log line when neither opens, with "OGG file could
    // not be opened" when it is not Ogg Vorbis.
    bool Open(const TString& name, bool streaming);
    // Decodes from bytes the caller keeps alive for the life of the source.
    bool OpenMemory(const std::uint8_t* data, std::size_t size);

    std::uint32_t Read(void* block, std::uint32_t bytePosition, std::uint32_t count) override;
    std::uint64_t GetByteLength() const override { return mByteLength; }
    int GetSampleRate() const override { return mSampleRate; }
    int GetChannels() const override { return mChannels; }
    double GetDuration() const override { return mDuration; }

private:
    bool OpenDecoder(void* source, bool overFile);
    // Brings the decoder to a frame's first byte; false, logged, when the data ends or fails before it.
    bool MoveTo(std::uint32_t bytePosition);
    // Decodes up to count bytes at the decoder's place into out and moves the place on.
    std::uint32_t Decode(char* out, std::uint32_t count);

    std::unique_ptr<TOggStream> mStream;
    int mSampleRate = 0;
    int mChannels = 0;
    double mDuration = 0;
    std::uint64_t mByteLength = 0;
    std::uint32_t mPosition = 0;
};

// Builds Ogg sources; in-memory sounds under two seconds (or all, when told to keep them uncompressed) are
// decoded whole into PCM.
class TOggDataSourceBuilder final : public TSoundDataSourceBuilder {
public:
    std::shared_ptr<TSoundDataSource> Build(const TString& name, bool streaming) override;
    // Builds run on the loader thread, which must not read the settings: the choice is handed in.
    void SetKeepUncompressed(bool keep) { mKeepUncompressed = keep; }

private:
    std::atomic<bool> mKeepUncompressed{false};
};

// Registers the one Ogg builder under "ogg", reading the setting "keepogguncompressed" for it now (main thread).
void RegisterOggDataSource();

}  // namespace TS50
