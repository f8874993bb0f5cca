#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "host/os/result.h"

namespace host::dsound {

constexpr std::uint32_t kOutputRate = 44100;
constexpr std::uint32_t kOutputChannels = 2;

// Fills frames of interleaved 16-bit stereo at kOutputRate; with samples null the frames pass unheard, the voices'
// cursors moving just as a mix would move them.
using MixFunction = std::function<void(std::int16_t* samples, std::uint32_t frames)>;

// What plays the device's mix. Start begins pulling frames through the mix function; Stop ends that and returns
// only once no call of it is running.
class Output {
public:
    virtual ~Output() = default;
    virtual bool Start(MixFunction mix) = 0;
    virtual void Stop() = 0;
};

// The output that plays nothing: its clock moves only when Advance is called, on the caller's thread, and the mix
// of the frames it advanced over is handed back, so tests can check sounds sample by sample and see them end.
class NullOutput final : public Output {
public:
    bool Start(MixFunction mix) override;
    void Stop() override;
    // Mixes the next frames and answers them (interleaved stereo); empty before Start or after Stop.
    std::vector<std::int16_t> Advance(std::uint32_t frames);
    std::vector<std::int16_t> AdvanceMs(std::uint32_t ms) { return Advance(ms * kOutputRate / 1000); }
    // As Advance when nothing listens: the voices move on and end as they would, nothing is mixed.
    void SkipMs(std::uint32_t ms);
    std::uint64_t GetFramesPlayed() const { return mFramesPlayed; }

private:
    MixFunction mMix;
    std::uint64_t mFramesPlayed = 0;
};

enum class OutputKind {
    kSdl,   // the audio device through SDL (SDL_AUDIODRIVER applies)
    kNull,  // a NullOutput, driven by hand
    kNone,  // no output: DirectSoundCreate8 fails as on a machine without sound
};

// The output DirectSoundCreate8 gives the devices it makes from now on; kSdl unless chosen otherwise.
void SelectOutput(OutputKind kind);
OutputKind GetSelectedOutput();
// The null output of the live device that has one, else null.
NullOutput* GetNullOutput();
// The audio driver SDL runs on (as "pulseaudio" or "dummy"); null while SDL's audio is not started.
const char* GetAudioDriverName();

// Device calls a test can make fail: the next count calls of that kind on any buffer answer the result.
enum class FaultCall { kGetCurrentPosition, kLock, kSetVolume, kPlay };
void InjectFault(FaultCall call, HRESULT result, int count);
void ClearFaults();
// Marks every buffer of the live devices lost, as when another program takes the device: playing stops, status
// shows DSBSTATUS_BUFFERLOST, Play and Lock answer DSERR_BUFFERLOST until Restore.
void LoseAllBuffers();

}  // namespace host::dsound
