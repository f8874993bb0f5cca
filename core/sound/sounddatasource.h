#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/tstring.h"

namespace TS50 {

// Where a sound's PCM comes from: signed 16-bit little-endian interleaved samples, readable at any byte position.
// Sources are shared by a sound and its instances; the sound thread reads them one read at a time, each read
// naming its position, so a source needs no lock of its own.
class TSoundDataSource {
public:
    virtual ~TSoundDataSource() = default;
    // Copies up to count bytes from the byte position into block; fewer only at the end of the data (0 there).
    virtual std::uint32_t Read(void* block, std::uint32_t bytePosition, std::uint32_t count) = 0;
    virtual std::uint64_t GetByteLength() const = 0;
    virtual int GetSampleRate() const = 0;
    virtual int GetChannels() const = 0;
    virtual double GetDuration() const = 0;
};

// A whole sound decoded into memory.
class TMemDataSource final : public TSoundDataSource {
public:
    // Decodes the whole source. A source that delivers less than it announced keeps what it gave, and the copy is
    // never larger than that.
    explicit TMemDataSource(TSoundDataSource& from);

    std::uint32_t Read(void* block, std::uint32_t bytePosition, std::uint32_t count) override;
    std::uint64_t GetByteLength() const override { return mData.size(); }
    int GetSampleRate() const override { return mSampleRate; }
    int GetChannels() const override { return mChannels; }
    double GetDuration() const override { return mDuration; }

private:
    std::vector<std::uint8_t> mData;
    int mChannels;
    int mSampleRate;
    double mDuration;
};

// Makes the sources of one file format.
class TSoundDataSourceBuilder {
public:
    virtual ~TSoundDataSourceBuilder() = default;
    // A source for the file, streaming from it or held in memory; empty when the file cannot be used.
    virtual std::shared_ptr<TSoundDataSource> Build(const TString& name, bool streaming) = 0;
};

// Registers the builder for an extension (without the dot), replacing an earlier one; the registry does not own
// builders, which live for the whole run.
void RegisterSoundDataSourceBuilder(const TString& extension, TSoundDataSourceBuilder* builder);
// A source from the builder of the name's extension; for a name without a registered extension, from the first
// registered extension (in TString order) with which the file exists. Empty when nothing matches.
std::shared_ptr<TSoundDataSource> CreateSoundDataSource(const TString& name, bool streaming);
// The name when that file exists, else the name with the first registered extension that exists; else empty.
TString FindSoundFile(const TString& name);

}  // namespace TS50
