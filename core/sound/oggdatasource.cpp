#include "core/sound/oggdatasource.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/file.h"

namespace TS50 {

namespace {

// Held sounds shorter than this are decoded whole.
constexpr double kUncompressedSeconds = 2.0;
// What the sound device plays. A header claiming more would also let a damaged file that says it is short ask for
// a huge decoded copy.
constexpr int kMaxChannels = 2;
constexpr long kMinSampleRate = 100;
constexpr long kMaxSampleRate = 200000;
// Damaged pages skipped in one read before the rest of the read is given up.
constexpr int kMaxHolesPerRead = 64;
// A damaged file's last page may claim any position. The length is counted no further than this, so that neither
// the sum over the links nor the byte length made from it can overflow; reads still end where decoding does.
constexpr ogg_int64_t kMaxFrames = INT64_MAX / (2 * kMaxChannels * 2);

}  // namespace

// Named for the file rather than unnamed: the stream holds one, and GCC refuses a member of a file-local type in a
// class outside the main file of a batch.
namespace oggdatasource {

struct TMemoryStream {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    std::size_t position = 0;
};

}  // namespace oggdatasource

namespace {

using oggdatasource::TMemoryStream;

std::size_t ReadFile(void* out, std::size_t size, std::size_t count, void* source) {
    auto* file = static_cast<TFile*>(source);
    if (size == 0) return 0;
    const std::size_t wanted = std::min<std::size_t>(size * count, UINT32_MAX);
    const std::uint32_t got = file->Read(out, static_cast<std::uint32_t>(wanted));
    // Only whole items count: the bytes of a partial item are given back to the file.
    const std::uint32_t partial = got % size;
    if (partial) file->Seek(-static_cast<std::int32_t>(partial), kSeekCurrent);
    return got / size;
}

int SeekFile(void* source, ogg_int64_t offset, int whence) {
    if (offset < INT32_MIN || offset > INT32_MAX) return -1;
    int origin;
    switch (whence) {
        case SEEK_SET:
            origin = kSeekStart;
            break;
        case SEEK_CUR:
            origin = kSeekCurrent;
            break;
        case SEEK_END:
            origin = kSeekEnd;
            break;
        default:
            return -1;
    }
    static_cast<TFile*>(source)->Seek(static_cast<std::int32_t>(offset), origin);
    return 0;
}

long TellFile(void* source) { return static_cast<TFile*>(source)->Tell(); }

std::size_t ReadMemory(void* out, std::size_t size, std::size_t count, void* source) {
    auto* stream = static_cast<TMemoryStream*>(source);
    if (size == 0) return 0;
    const std::size_t bytes = std::min(size * count, stream->size - stream->position);
    // An empty file has no bytes to point at.
    if (bytes == 0) return 0;
    std::memcpy(out, stream->data + stream->position, bytes);
    stream->position += bytes;
    return bytes / size;
}

int SeekMemory(void* source, ogg_int64_t offset, int whence) {
    auto* stream = static_cast<TMemoryStream*>(source);
    ogg_int64_t base;
    switch (whence) {
        case SEEK_SET:
            base = 0;
            break;
        case SEEK_CUR:
            base = static_cast<ogg_int64_t>(stream->position);
            break;
        case SEEK_END:
            base = static_cast<ogg_int64_t>(stream->size);
            break;
        default:
            return -1;
    }
    const ogg_int64_t target = std::clamp<ogg_int64_t>(base + offset, 0, static_cast<ogg_int64_t>(stream->size));
    stream->position = static_cast<std::size_t>(target);
    return 0;
}

long TellMemory(void* source) { return static_cast<long>(static_cast<TMemoryStream*>(source)->position); }

}  // namespace

struct TOggStream {
    ~TOggStream() {
        if (open) ov_clear(&file);
    }
    // Opens the decoder on the source where it stands; Restart does so from the source's first byte.
    bool Start();
    bool Restart();

    OggVorbis_File file{};
    bool open = false;
    int link = 0;
    TFile disk;
    std::vector<std::uint8_t> copy;
    TMemoryStream memory;
    // What the decoder reads, kept to open it afresh.
    void* source = nullptr;
    bool overFile = false;
};

TOggDataSource::TOggDataSource() = default;
TOggDataSource::~TOggDataSource() = default;

bool TOggDataSource::Open(const TString& name, bool streaming) {
    mStream = std::make_unique<TOggStream>();
    TFile& disk = mStream->disk;
    if (!disk.Open(name, kFileRead) && !disk.Open(name + ".ogg", kFileRead)) {
        mStream.reset();
        return false;
    }
    if (streaming) return OpenDecoder(&disk, true);
    mStream->copy.resize(disk.Size());
    mStream->copy.resize(disk.Read(mStream->copy.data(), static_cast<std::uint32_t>(mStream->copy.size())));
    disk.Close();
    mStream->memory = {mStream->copy.data(), mStream->copy.size(), 0};
    return OpenDecoder(&mStream->memory, false);
}

bool TOggDataSource::OpenMemory(const std::uint8_t* data, std::size_t size) {
    mStream = std::make_unique<TOggStream>();
    mStream->memory = {data, size, 0};
    return OpenDecoder(&mStream->memory, false);
}

bool TOggStream::Start() {
    const ov_callbacks callbacks = overFile ? ov_callbacks{&ReadFile, &SeekFile, nullptr, &TellFile}
                                            : ov_callbacks{&ReadMemory, &SeekMemory, nullptr, &TellMemory};
    open = ov_open_callbacks(source, &file, nullptr, 0, callbacks) == 0;
    link = 0;
    return open;
}

bool TOggStream::Restart() {
    if (open) ov_clear(&file);
    open = false;
    if (overFile) {
        disk.Seek(0, kSeekStart);
    } else {
        memory.position = 0;
    }
    return Start();
}

bool TOggDataSource::OpenDecoder(void* source, bool overFile) {
    mStream->source = source;
    mStream->overFile = overFile;
    if (!mStream->Start()) {
        DebugOut("OGG file could not be opened");
        mStream.reset();
        return false;
    }
    OggVorbis_File& file = mStream->file;
    const vorbis_info* info = ov_info(&file, 0);
    if (!ov_seekable(&file) || !info || info->channels < 1 || info->rate < 1) {
        DebugOut("OGG file could not be opened: it has no length or no valid format");
        mStream.reset();
        return false;
    }
    if (info->channels > kMaxChannels || info->rate < kMinSampleRate || info->rate > kMaxSampleRate) {
        DebugOut(TString::Format("OGG file could not be opened: %d channels at %ld Hz cannot be played", info->channels,
                                 info->rate));
        mStream.reset();
        return false;
    }
    mSampleRate = static_cast<int>(info->rate);
    mChannels = info->channels;
    // Only the links that share the first one's format are played.
    ogg_int64_t frames = 0;
    for (long link = 0; link < ov_streams(&file); ++link) {
        const vorbis_info* other = ov_info(&file, static_cast<int>(link));
        if (!other || other->channels != info->channels || other->rate != info->rate) break;
        const ogg_int64_t linkFrames = ov_pcm_total(&file, static_cast<int>(link));
        if (linkFrames < 0) break;
        if (linkFrames > kMaxFrames - frames) {
            DebugOut(TString::Format("OGG file claims more than %lld samples; its length is counted up to there",
                                     static_cast<long long>(kMaxFrames)));
            frames = kMaxFrames;
            break;
        }
        frames += linkFrames;
    }
    mByteLength = static_cast<std::uint64_t>(frames) * static_cast<std::uint64_t>(mChannels) * 2;
    mDuration = static_cast<double>(frames) / mSampleRate;
    // Opening leaves the decoder at the first sample.
    mPosition = 0;
    return true;
}

std::uint32_t TOggDataSource::Read(void* block, std::uint32_t bytePosition, std::uint32_t count) {
    if (!mStream || bytePosition >= mByteLength) return 0;
    const std::uint32_t frameBytes = static_cast<std::uint32_t>(mChannels) * 2;
    count = static_cast<std::uint32_t>(std::min<std::uint64_t>(count, mByteLength - bytePosition));
    count -= count % frameBytes;
    if (bytePosition != mPosition && !MoveTo(bytePosition - bytePosition % frameBytes)) return 0;
    return Decode(static_cast<char*>(block), count);
}

bool TOggDataSource::MoveTo(std::uint32_t bytePosition) {
    // The library's own seek can loop for ever inside on a damaged file; starting the decoder afresh and decoding
    // up to the place takes longer but always ends. The game only ever goes back to the start.
    if (bytePosition < mPosition) {
        if (!mStream->Restart()) {
            DebugOut(TString::Format("OGG file could not be opened again to read from byte %u", bytePosition));
            mPosition = UINT32_MAX;
            return false;
        }
        mPosition = 0;
    }
    char skipped[16384];
    while (mPosition < bytePosition) {
        const std::uint32_t step = std::min<std::uint32_t>(sizeof skipped, bytePosition - mPosition);
        if (Decode(skipped, step) < step) {
            DebugOut(TString::Format("OGG seek to byte %u failed", bytePosition));
            mPosition = UINT32_MAX;
            return false;
        }
    }
    return true;
}

std::uint32_t TOggDataSource::Decode(char* out, std::uint32_t count) {
    if (!mStream->open || mPosition == UINT32_MAX) return 0;
    OggVorbis_File& file = mStream->file;
    std::uint32_t delivered = 0;
    int holes = 0;
    bool stopped = false;
    while (delivered < count && !stopped) {
        int link = 0;
        const long got = ov_read(&file, out + delivered,
                                 static_cast<int>(std::min<std::uint32_t>(count - delivered, INT_MAX)), 0, 2, 1, &link);
        if (got == 0) break;
        if (got == OV_HOLE && ++holes <= kMaxHolesPerRead) continue;
        if (got < 0) {
            DebugOut(TString::Format("OGG decoding stopped at byte %u: error %d", mPosition + delivered,
                                     static_cast<int>(got)));
            stopped = true;
        } else if (link != mStream->link) {
            const vorbis_info* info = ov_info(&file, link);
            stopped = !info || info->channels != mChannels || info->rate != mSampleRate;
            if (!stopped) mStream->link = link;
        }
        if (!stopped) delivered += static_cast<std::uint32_t>(got);
    }
    // After a stop the decoder stands somewhere else: the next read starts again.
    mPosition = stopped ? UINT32_MAX : mPosition + delivered;
    return delivered;
}

std::shared_ptr<TSoundDataSource> TOggDataSourceBuilder::Build(const TString& name, bool streaming) {
    auto ogg = std::make_shared<TOggDataSource>();
    if (!ogg->Open(name, streaming)) return nullptr;
    if (streaming) return ogg;
    if (ogg->GetDuration() < kUncompressedSeconds || mKeepUncompressed) {
        return std::make_shared<TMemDataSource>(*ogg);
    }
    return ogg;
}

void RegisterOggDataSource() {
    static TOggDataSourceBuilder builder;
    builder.SetKeepUncompressed(GetSettingBool("keepogguncompressed"));
    RegisterSoundDataSourceBuilder("ogg", &builder);
}

}  // namespace TS50
