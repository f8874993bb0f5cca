/*
 * Picks the builder that can open a sound file and holds fully decoded sounds in memory. Builders
 * are registered by extension in one map behind a mutex; lookups work on a copy of that map, so
 * file checks and Build run without the lock. FindSoundFile settles a loose name on an existing
 * file, and CreateSoundDataSource passes a name to the matching builder.
 */
#include "core/sound/sounddatasource.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>

#include "core/base/debuglog.h"
#include "core/file/file.h"

namespace TS50 {

namespace {

struct TBuilderRegistry {
    std::mutex lock;
    std::map<TString, TSoundDataSourceBuilder*> builders;
};

TBuilderRegistry& Registry() {
    // Built on first use, so a builder registered during static initialisation still finds a
    // constructed registry.
    static TBuilderRegistry registry;
    return registry;
}

std::map<TString, TSoundDataSourceBuilder*> Builders() {
    TBuilderRegistry& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.lock);
    return registry.builders;
}

}  // namespace

TMemDataSource::TMemDataSource(TSoundDataSource& from)
    : mChannels(from.GetChannels()), mSampleRate(from.GetSampleRate()), mDuration(from.GetDuration()) {
    // A damaged file may announce far more than it holds: the copy grows with what is delivered, a step at a time,
    // rather than being made at the announced size first.
    constexpr std::uint32_t kStep = 1u << 20;
    constexpr std::uint64_t kReservedAtMost = 32u << 20;
    const std::uint64_t length =
        std::min<std::uint64_t>(from.GetByteLength(), std::numeric_limits<std::int32_t>::max());
    mData.reserve(static_cast<std::size_t>(std::min(length, kReservedAtMost)));
    while (mData.size() < length) {
        const std::size_t at = mData.size();
        // With 2.5 MiB announced the steps are 1, 1 and 0.5 MiB. If the second read gives only
        // 0.25 MiB, the loop ends with 1.25 MiB kept.
        const auto step = static_cast<std::uint32_t>(std::min<std::uint64_t>(kStep, length - at));
        mData.resize(at + step);
        const std::uint32_t got = from.Read(mData.data() + at, static_cast<std::uint32_t>(at), step);
        // Cuts the buffer back to what was read; the min keeps a count larger than the request
        // from growing it with bytes nobody wrote.
        mData.resize(at + std::min(got, step));
        if (got < step) break;
    }
    if (mData.size() < length) {
        DebugOut(TString::Format("TMemDataSource: the sound gave %u of %u bytes; keeping those",
                                 static_cast<std::uint32_t>(mData.size()), static_cast<std::uint32_t>(length)));
        mData.shrink_to_fit();
    }
}

std::uint32_t TMemDataSource::Read(void* block, std::uint32_t bytePosition, std::uint32_t count) {
    // Also keeps the subtraction below from wrapping. With 100 bytes held, a read of 20 at
    // position 90 copies 10.
    if (bytePosition >= mData.size()) return 0;
    count = std::min<std::uint32_t>(count, static_cast<std::uint32_t>(mData.size() - bytePosition));
    std::memcpy(block, mData.data() + bytePosition, count);
    return count;
}

void RegisterSoundDataSourceBuilder(const TString& extension, TSoundDataSourceBuilder* builder) {
    TBuilderRegistry& registry = Registry();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.builders[extension] = builder;
}

std::shared_ptr<TSoundDataSource> CreateSoundDataSource(const TString& name, bool streaming) {
    const std::map<TString, TSoundDataSourceBuilder*> builders = Builders();
    // The last dot counts: "v1.2/click" yields "2/click", which normally matches no builder, so
    // the search by file below takes over.
    const std::int32_t dot = name.FindChar('.', TStringFlags::kBackwards);
    if (dot != TString::kNotFound) {
        const auto exact = builders.find(name.Substring(dot + 1));
        // Once the extension is registered its builder has the final word: an empty result is
        // returned as it is, with no other format tried.
        if (exact != builders.end() && exact->second) return exact->second->Build(name, streaming);
    }
    for (const auto& [extension, builder] : builders) {
        if (builder && FileExists(name + "." + extension)) return builder->Build(name, streaming);
    }
    return nullptr;
}

TString FindSoundFile(const TString& name) {
    if (FileExists(name)) return name;
    for (const auto& entry : Builders()) {
        const TString candidate = name + "." + entry.first;
        if (FileExists(candidate)) return candidate;
    }
    return TString();
}

}  // namespace TS50
