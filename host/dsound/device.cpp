/*
 * Implements DirectSound devices and buffers over a software mixer, with either SDL or a manually
 * advanced null output pulling the sound. DirectSoundCreate8 picks the output, and the device's
 * Start connects it to a mixer and registers that mixer. Buffers share ownership of the mixer,
 * change their voice under its lock, and receive caller data through a Lock and Unlock pair. A
 * process-wide registry holds the chosen output, the live mixers and injected faults. Where both
 * locks are needed, the registry lock is taken first and the mixer lock second.
 */
#include <algorithm>
#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "host/dsound/dsound.h"
#include "host/dsound/mixer.h"
#include "host/dsound/output.h"
#include "host/dsound/sdlaudio.h"
#include "host/dx/refcounted.h"
#include "host/os/log.h"

namespace host {

namespace dsound {

namespace {

// How far the write cursor runs ahead of the play cursor while a buffer plays.
constexpr std::uint32_t kWriteLeadMs = 10;

// State shared by all devices; its fields are read and written under lock.
struct Registry {
    std::mutex lock;
    OutputKind selected = OutputKind::kSdl;
    // Not owned: it points into a live Device, whose destructor clears it.
    NullOutput* nullOutput = nullptr;
    std::vector<std::shared_ptr<Mixer>> mixers;
    // For each call, the result to return and how many more times to return it.
    std::map<FaultCall, std::pair<HRESULT, int>> faults;
};

// The static is built on first use, and the language makes that initialisation thread-safe.
Registry& GetRegistry() {
    static Registry registry;
    return registry;
}

// The injected result for the call, consuming one, or S_OK.
HRESULT TakeFault(FaultCall call) {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    auto fault = registry.faults.find(call);
    if (fault == registry.faults.end()) return S_OK;
    const HRESULT result = fault->second.first;
    // Counts down and removes the entry at zero: with a count of 2, two calls get the result and
    // the third gets S_OK.
    if (--fault->second.second <= 0) registry.faults.erase(fault);
    return result;
}

class SdlOutput final : public Output {
public:
    // Stops here, while mMix still exists, because the callback uses it.
    ~SdlOutput() override { Stop(); }

    bool Start(MixFunction mix) override {
        const SdlAudio& sdl = Sdl();
        if (!sdl.SDL_WasInit(SDL_INIT_AUDIO)) {
            if (!HOST_SDL_AUDIO_CHECK(sdl.SDL_InitSubSystem(SDL_INIT_AUDIO) == 0, "SDL_InitSubSystem")) return false;
            // Remembered so that Stop shuts the audio subsystem down only if this object started
            // it; otherwise its other user keeps it.
            mInitialised = true;
        }
        // Set before the device is unpaused, as the callback calls it without a check.
        mMix = std::move(mix);
        SDL_AudioSpec wanted{};
        wanted.freq = static_cast<int>(kOutputRate);
        wanted.format = AUDIO_S16SYS;
        wanted.channels = kOutputChannels;
        wanted.samples = 1024;
        wanted.callback = &SdlOutput::Callback;
        wanted.userdata = this;
        SDL_AudioSpec obtained{};
        // The final 0 allows no format changes, so SDL converts if the hardware differs and the
        // callback always receives the format requested above.
        mDevice = sdl.SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
        if (!HOST_SDL_AUDIO_CHECK(mDevice != 0, "SDL_OpenAudioDevice")) {
            // Undoes the subsystem start as well; mDevice is 0 here, so nothing is closed.
            Stop();
            return false;
        }
        Log("DirectSound: SDL audio driver %s", sdl.SDL_GetCurrentAudioDriver());
        // SDL opens devices paused; callbacks begin after this call.
        sdl.SDL_PauseAudioDevice(mDevice, 0);
        return true;
    }

    // Can be called repeatedly: both fields are reset, so the destructor's later call closes
    // nothing twice.
    void Stop() override {
        const SdlAudio& sdl = Sdl();
        // Closing waits for a running callback.
        if (mDevice != 0) sdl.SDL_CloseAudioDevice(mDevice);
        mDevice = 0;
        if (mInitialised) sdl.SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mInitialised = false;
    }

private:
    static void Callback(void* self, Uint8* stream, int bytes) {
        auto* output = static_cast<SdlOutput*>(self);
        output->mMix(reinterpret_cast<std::int16_t*>(stream),
                     static_cast<std::uint32_t>(bytes) / (kOutputChannels * sizeof(std::int16_t)));
    }

    SDL_AudioDeviceID mDevice = 0;
    bool mInitialised = false;
    MixFunction mMix;
};

class Buffer;

// A separate COM object that forwards to its buffer and holds a reference to it, so the buffer
// outlives the caller's own release for as long as this interface exists.
class Notify final : public RefCounted<IDirectSoundNotify> {
public:
    explicit Notify(Buffer* buffer);
    HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) override;

private:
    ~Notify() override;
    Buffer* mBuffer;
};

// One sound buffer. A secondary buffer owns a voice that the mixer reads; the primary has no
// sample data and is not added to the mixer, so its methods either refuse, do nothing or act on
// the whole mix.
class Buffer final : public RefCounted<IDirectSoundBuffer> {
public:
    Buffer(std::shared_ptr<Mixer> mixer, const DSBUFFERDESC& desc, bool primary)
        : mMixer(std::move(mixer)), mFlags(desc.dwFlags), mPrimary(primary) {
        if (primary) return;
        const WAVEFORMATEX& format = *desc.lpwfxFormat;
        mVoice.channels = format.nChannels;
        mVoice.frequency = format.nSamplesPerSec;
        // Rounds down to whole frames: 1001 bytes with a 4-byte frame give 1000. CreateSoundBuffer
        // has already ensured at least one frame, so Size() is not zero in the modulo below.
        mVoice.data = mMixer->TakeBlock(desc.dwBufferBytes / format.nBlockAlign * format.nBlockAlign);
        mLockCopy = mMixer->TakeBlock(mVoice.data.size());
        // Added last, once the format and data are in place, because the mixer may use the voice
        // from now on.
        mMixer->Add(&mVoice);
    }

    HRESULT GetCurrentPosition(DWORD* play, DWORD* write) override {
        if (mPrimary) return DSERR_INVALIDCALL;
        // Faults are taken before the mixer lock. TakeFault locks the registry, and LoseAllBuffers
        // locks registry then mixer, so the reverse order here could deadlock.
        if (const HRESULT fault = TakeFault(FaultCall::kGetCurrentPosition)) return fault;
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        const std::uint32_t at = mVoice.PlayByte();
        std::uint32_t ahead = at;
        if (mVoice.playing) {
            const std::uint32_t blockAlign = mVoice.channels * 2;
            // The lead is counted in whole frames and wraps at the end. For 22050 Hz mono it is
            // 220 frames or 440 bytes: from byte 800 of a 1000-byte buffer the write cursor is
            // 240.
            ahead = (at + mVoice.frequency * kWriteLeadMs / 1000 * blockAlign) % Size();
        }
        if (play) *play = at;
        if (write) *write = ahead;
        return DS_OK;
    }

    HRESULT SetCurrentPosition(DWORD position) override {
        if (mPrimary || position >= Size()) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        // The position is fixed point with the frame number in the upper 32 bits. Byte 10 of a
        // stereo buffer becomes frame 2, so playback moves to byte 8 with a zero fraction.
        mVoice.position = static_cast<std::uint64_t>(position / (mVoice.channels * 2)) << 32;
        return DS_OK;
    }

    // Hands out pointers into a private copy, so the caller can write without holding the mixer
    // lock and nothing is heard until Unlock. One lock may be open at a time.
    HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes,
                 DWORD flags) override {
        if (mPrimary || !first || !firstBytes) return DSERR_INVALIDPARAM;
        if (const HRESULT fault = TakeFault(FaultCall::kLock)) return fault;
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        if (mVoice.lost) return DSERR_BUFFERLOST;
        if (mLocked) return DSERR_INVALIDCALL;
        const DWORD size = Size();
        if (flags & DSBLOCK_FROMWRITECURSOR) offset = mVoice.PlayByte();
        if (flags & DSBLOCK_ENTIREBUFFER) bytes = size;
        if (offset >= size || bytes == 0 || bytes > size) return DSERR_INVALIDPARAM;
        // A range past the end wraps into a second part: offset 900 and 300 bytes in a 1000-byte
        // buffer give a head of 100 and a tail of 200 at the start.
        const DWORD head = std::min(bytes, size - offset);
        const DWORD tail = bytes - head;
        if (tail && (!second || !secondBytes)) return DSERR_INVALIDPARAM;
        // The copy is refreshed first, so bytes the caller leaves alone go back unchanged on
        // Unlock.
        std::memcpy(mLockCopy.data() + offset, mVoice.data.data() + offset, head);
        std::memcpy(mLockCopy.data(), mVoice.data.data(), tail);
        *first = mLockCopy.data() + offset;
        *firstBytes = head;
        if (second) *second = tail ? mLockCopy.data() : nullptr;
        if (secondBytes) *secondBytes = tail;
        mLocked = true;
        return DS_OK;
    }

    HRESULT Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) override {
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        if (!mLocked) return DSERR_INVALIDCALL;
        // Cleared before the ranges are checked, so even a rejected Unlock ends the lock.
        mLocked = false;
        for (const auto& [pointer, bytes] : {std::make_pair(first, firstBytes), std::make_pair(second, secondBytes)}) {
            if (!pointer || bytes == 0) continue;
            // A pointer below the copy gives a negative difference that becomes a huge unsigned
            // offset, which the next test rejects.
            const auto offset = static_cast<std::size_t>(static_cast<std::uint8_t*>(pointer) - mLockCopy.data());
            // Written as a subtraction so that offset + bytes cannot overflow. The ranges are
            // handled in turn, so a bad second one leaves the first already copied.
            if (offset > mLockCopy.size() || bytes > mLockCopy.size() - offset) return DSERR_INVALIDPARAM;
            std::memcpy(mVoice.data.data() + offset, mLockCopy.data() + offset, bytes);
        }
        return DS_OK;
    }

    // The position is not touched, so playing after Stop resumes where it was. On a voice already
    // playing, only the looping choice changes.
    HRESULT Play(DWORD, DWORD, DWORD flags) override {
        if (const HRESULT fault = TakeFault(FaultCall::kPlay)) return fault;
        if (mPrimary) return DS_OK;
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        if (mVoice.lost) return DSERR_BUFFERLOST;
        mVoice.looping = (flags & DSBPLAY_LOOPING) != 0;
        mVoice.playing = true;
        return DS_OK;
    }

    HRESULT Stop() override {
        if (mPrimary) return DS_OK;
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        mVoice.playing = false;
        return DS_OK;
    }

    HRESULT GetStatus(DWORD* status) override {
        if (!status) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        *status = 0;
        if (mVoice.lost) *status |= DSBSTATUS_BUFFERLOST;
        if (!mPrimary && mVoice.playing) *status |= DSBSTATUS_PLAYING | (mVoice.looping ? DSBSTATUS_LOOPING : 0);
        return DS_OK;
    }

    HRESULT SetVolume(LONG volume) override {
        // The primary needs no control flag, because its volume sets the mixer's master gain
        // instead of a voice gain.
        if (!(mFlags & DSBCAPS_CTRLVOLUME) && !mPrimary) return DSERR_CONTROLUNAVAIL;
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX) return DSERR_INVALIDPARAM;
        if (const HRESULT fault = TakeFault(FaultCall::kSetVolume)) return fault;
        mVolume = volume;
        if (mPrimary) {
            mMixer->SetMasterGain(GainOfAttenuation(volume));
        } else {
            ApplyGains();
        }
        return DS_OK;
    }

    HRESULT GetVolume(LONG* volume) override {
        if (!volume) return DSERR_INVALIDPARAM;
        *volume = mVolume;
        return DS_OK;
    }

    HRESULT SetPan(LONG pan) override {
        if (mPrimary || !(mFlags & DSBCAPS_CTRLPAN)) return DSERR_CONTROLUNAVAIL;
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT) return DSERR_INVALIDPARAM;
        // Stored before ApplyGains, which reads both the volume and the pan; either setter
        // therefore recomputes the two gains together.
        mPan = pan;
        ApplyGains();
        return DS_OK;
    }

    HRESULT GetPan(LONG* pan) override {
        if (!pan) return DSERR_INVALIDPARAM;
        *pan = mPan;
        return DS_OK;
    }

    HRESULT SetFrequency(DWORD frequency) override {
        if (mPrimary || !(mFlags & DSBCAPS_CTRLFREQUENCY)) return DSERR_CONTROLUNAVAIL;
        if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        mVoice.frequency = frequency;
        return DS_OK;
    }

    HRESULT GetFrequency(DWORD* frequency) override {
        if (!frequency) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        *frequency = mPrimary ? kOutputRate : mVoice.frequency;
        return DS_OK;
    }

    // Accepts only the format the output already uses, so success needs no change to the mixer.
    HRESULT SetFormat(const WAVEFORMATEX* format) override {
        if (!mPrimary) return DSERR_INVALIDCALL;
        if (!format || format->wFormatTag != WAVE_FORMAT_PCM || format->nChannels != kOutputChannels ||
            format->nSamplesPerSec != kOutputRate || format->wBitsPerSample != 16) {
            return DSERR_BADFORMAT;
        }
        return DS_OK;
    }

    // Only clears the mark. LoseAllBuffers also stopped the voice, so Play has to be called again.
    HRESULT Restore() override {
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        mVoice.lost = false;
        return DS_OK;
    }

    HRESULT QueryNotify(IDirectSoundNotify** notify) override {
        if (!notify) return DSERR_INVALIDPARAM;
        *notify = nullptr;
        if (mPrimary || !(mFlags & DSBCAPS_CTRLPOSITIONNOTIFY)) return E_NOINTERFACE;
        *notify = new Notify(this);
        // The new object takes its own reference to this buffer; the caller has to release it.
        return DS_OK;
    }

    HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) {
        if (count > 0 && !positions) return DSERR_INVALIDPARAM;
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        if (mVoice.playing) return DSERR_INVALIDCALL;
        for (DWORD i = 0; i < count; ++i) {
            // The stop marker is not a byte offset, so it skips the range check. The whole list is
            // checked before it replaces the old one, which therefore survives a bad entry.
            if (positions[i].dwOffset != DSBPN_OFFSETSTOP && positions[i].dwOffset >= Size()) {
                return DSERR_INVALIDPARAM;
            }
        }
        mNotifications.assign(positions, positions + count);
        return DS_OK;
    }

private:
    ~Buffer() override {
        if (mPrimary) return;
        // The voice has to leave the mixer before its data is handed back, or the mixer could read
        // a block it no longer owns.
        mMixer->Remove(&mVoice);
        mMixer->GiveBack(std::move(mVoice.data));
        mMixer->GiveBack(std::move(mLockCopy));
    }

    DWORD Size() const { return static_cast<DWORD>(mVoice.data.size()); }

    void ApplyGains() {
        float left = 1.0f, right = 1.0f;
        PanGains(mVolume, mPan, &left, &right);
        // The gains are computed outside the lock, then written together under it, so a mix
        // holding the lock sees a matching left and right.
        std::lock_guard<std::mutex> hold(mMixer->Lock());
        mVoice.leftGain = left;
        mVoice.rightGain = right;
    }

    std::shared_ptr<Mixer> mMixer;
    const DWORD mFlags;
    const bool mPrimary;
    Voice mVoice;
    ZeroedBytes mLockCopy;
    bool mLocked = false;
    // Atomic because GetVolume and GetPan read these without taking the lock.
    std::atomic<LONG> mVolume{DSBVOLUME_MAX};
    std::atomic<LONG> mPan{0};
    std::vector<DSBPOSITIONNOTIFY> mNotifications;
};

Notify::Notify(Buffer* buffer) : mBuffer(buffer) { mBuffer->AddRef(); }
Notify::~Notify() { mBuffer->Release(); }
HRESULT Notify::SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) {
    return mBuffer->SetNotificationPositions(count, positions);
}

// Owns the output and one share of the mixer. Buffers hold their own shares, so they remain usable
// after the device is released.
class Device final : public RefCounted<IDirectSound8> {
public:
    Device(std::unique_ptr<Output> output, NullOutput* nullOutput)
        : mMixer(std::make_shared<Mixer>()), mOutput(std::move(output)), mNullOutput(nullOutput) {}

    bool Start() {
        // The output gets a weak reference, so its stored function does not keep the mixer alive.
        std::weak_ptr<Mixer> weak = mMixer;
        if (!mOutput->Start([weak](std::int16_t* samples, std::uint32_t frames) {
                if (std::shared_ptr<Mixer> mixer = weak.lock()) mixer->Mix(samples, frames);
            })) {
            return false;
        }
        Registry& registry = GetRegistry();
        std::lock_guard<std::mutex> hold(registry.lock);
        // Registered only after the output has started, so a failed start leaves the registry as
        // it was.
        registry.mixers.push_back(mMixer);
        if (mNullOutput) registry.nullOutput = mNullOutput;
        return true;
    }

    // The result pointer is nulled before the descriptor is checked, so a failure from there on
    // leaves null and not a stale value.
    HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) override {
        if (!buffer) return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (!desc || desc->dwSize != sizeof(DSBUFFERDESC) || outer) return DSERR_INVALIDPARAM;
        if (desc->dwFlags & DSBCAPS_PRIMARYBUFFER) {
            // The primary takes no size or format of its own; giving either is an error.
            if (desc->dwBufferBytes != 0 || desc->lpwfxFormat) return DSERR_INVALIDPARAM;
            *buffer = new Buffer(mMixer, *desc, true);
            return DS_OK;
        }
        const WAVEFORMATEX* format = desc->lpwfxFormat;
        if (!format || format->wFormatTag != WAVE_FORMAT_PCM || format->wBitsPerSample != 16 ||
            (format->nChannels != 1 && format->nChannels != 2) || format->nBlockAlign != format->nChannels * 2 ||
            format->nSamplesPerSec < DSBFREQUENCY_MIN || format->nSamplesPerSec > DSBFREQUENCY_MAX) {
            return DSERR_BADFORMAT;
        }
        if (desc->dwBufferBytes < DSBSIZE_MIN || desc->dwBufferBytes > DSBSIZE_MAX ||
            desc->dwBufferBytes < format->nBlockAlign) {
            return DSERR_INVALIDPARAM;
        }
        *buffer = new Buffer(mMixer, *desc, false);
        return DS_OK;
    }

    HRESULT SetCooperativeLevel(HWND, DWORD level) override {
        // The window is ignored and the level is only checked, not stored.
        return level >= DSSCL_NORMAL && level <= 3 ? DS_OK : DSERR_INVALIDPARAM;
    }

private:
    ~Device() override {
        // Stops the output before taking the registry lock, so that lock is not held while waiting
        // for a running callback.
        mOutput->Stop();
        Registry& registry = GetRegistry();
        std::lock_guard<std::mutex> hold(registry.lock);
        registry.mixers.erase(std::remove(registry.mixers.begin(), registry.mixers.end(), mMixer),
                              registry.mixers.end());
        // Clears the pointer only if it is still this device's; a null-output device created later
        // may have replaced it.
        if (registry.nullOutput == mNullOutput) registry.nullOutput = nullptr;
    }

    std::shared_ptr<Mixer> mMixer;
    std::unique_ptr<Output> mOutput;
    NullOutput* mNullOutput;
};

}  // namespace

bool NullOutput::Start(MixFunction mix) {
    mMix = std::move(mix);
    return true;
}

void NullOutput::Stop() { mMix = nullptr; }

std::vector<std::int16_t> NullOutput::Advance(std::uint32_t frames) {
    // Without a mix function, before Start or after Stop, the result is empty and the frame count
    // stays put.
    if (!mMix) return {};
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames) * kOutputChannels);
    mMix(samples.data(), frames);
    mFramesPlayed += frames;
    return samples;
}

void NullOutput::SkipMs(std::uint32_t ms) {
    if (!mMix) return;
    const std::uint32_t frames = ms * kOutputRate / 1000;
    // The mix function gets no sample buffer here, so it must accept null and only move time
    // forward.
    mMix(nullptr, frames);
    mFramesPlayed += frames;
}

// Takes effect for devices created later; existing ones keep their output.
void SelectOutput(OutputKind kind) {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.selected = kind;
}

OutputKind GetSelectedOutput() {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    return registry.selected;
}

// The pointer is valid only while its device lives, so do not keep it past the device's release.
NullOutput* GetNullOutput() {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    return registry.nullOutput;
}

void InjectFault(FaultCall call, HRESULT result, int count) {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    // Replaces a fault still pending for the same call; the counts are not added.
    registry.faults[call] = {result, count};
}

void ClearFaults() {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    registry.faults.clear();
}

void LoseAllBuffers() {
    Registry& registry = GetRegistry();
    std::lock_guard<std::mutex> hold(registry.lock);
    for (const std::shared_ptr<Mixer>& mixer : registry.mixers) {
        // Held while the voices are changed, so the mixer's users do not see a voice that is lost
        // but still playing.
        std::lock_guard<std::mutex> mixing(mixer->Lock());
        for (Voice* voice : mixer->Voices()) {
            voice->lost = true;
            voice->playing = false;
        }
    }
}

}  // namespace dsound

// The first argument is ignored: the output chosen through SelectOutput decides. A null device
// pointer or an outer object is refused.
HRESULT DirectSoundCreate8(const void*, IDirectSound8** device, void* outer) {
    if (!device || outer) return DSERR_INVALIDPARAM;
    *device = nullptr;
    std::unique_ptr<dsound::Output> output;
    dsound::NullOutput* nullOutput = nullptr;
    switch (dsound::GetSelectedOutput()) {
        case dsound::OutputKind::kSdl:
            output = std::make_unique<dsound::SdlOutput>();
            break;
        case dsound::OutputKind::kNull:
            output = std::make_unique<dsound::NullOutput>();
            // Taken before ownership moves into the device, because the unique pointer is empty
            // afterwards.
            nullOutput = static_cast<dsound::NullOutput*>(output.get());
            break;
        case dsound::OutputKind::kNone:
            return DSERR_NODRIVER;
    }
    auto* created = new dsound::Device(std::move(output), nullOutput);
    if (!created->Start()) {
        // Releasing the sole reference runs the destructor, which stops the output; *device stays
        // null.
        created->Release();
        return DSERR_NODRIVER;
    }
    *device = created;
    return DS_OK;
}

}  // namespace host
