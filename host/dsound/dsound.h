#pragma once

#include <cstdint>

#include "host/dx/result.h"
#include "host/win/types.h"

namespace host {

constexpr HRESULT DS_OK = S_OK;

// The DirectSound stand-in: a device with a primary buffer fixed at 44.1 kHz, 16-bit stereo, and secondary
// buffers of any rate with one or two channels, mixed in software (resampled, mono spread to both sides, volume
// and pan applied) into one of the outputs of host/dsound/output.h. Objects are reference counted; a new object
// carries one reference for the caller. Every call is safe from any thread.

struct WAVEFORMATEX {
    WORD wFormatTag = 0;
    WORD nChannels = 0;
    DWORD nSamplesPerSec = 0;
    DWORD nAvgBytesPerSec = 0;
    WORD nBlockAlign = 0;
    WORD wBitsPerSample = 0;
    WORD cbSize = 0;
};
constexpr WORD WAVE_FORMAT_PCM = 1;

struct DSBUFFERDESC {
    DWORD dwSize = 0;
    DWORD dwFlags = 0;
    DWORD dwBufferBytes = 0;
    DWORD dwReserved = 0;
    const WAVEFORMATEX* lpwfxFormat = nullptr;
};

using HANDLE = void*;
struct DSBPOSITIONNOTIFY {
    DWORD dwOffset = 0;
    HANDLE hEventNotify = nullptr;
};

constexpr DWORD DSBCAPS_PRIMARYBUFFER = 0x00000001;
constexpr DWORD DSBCAPS_CTRLFREQUENCY = 0x00000020;
constexpr DWORD DSBCAPS_CTRLPAN = 0x00000040;
constexpr DWORD DSBCAPS_CTRLVOLUME = 0x00000080;
constexpr DWORD DSBCAPS_CTRLPOSITIONNOTIFY = 0x00000100;
constexpr DWORD DSBCAPS_GLOBALFOCUS = 0x00008000;
constexpr DWORD DSBCAPS_GETCURRENTPOSITION2 = 0x00010000;

constexpr DWORD DSBPLAY_LOOPING = 0x00000001;
constexpr DWORD DSBSTATUS_PLAYING = 0x00000001;
constexpr DWORD DSBSTATUS_BUFFERLOST = 0x00000002;
constexpr DWORD DSBSTATUS_LOOPING = 0x00000004;
constexpr DWORD DSBLOCK_FROMWRITECURSOR = 0x00000001;
constexpr DWORD DSBLOCK_ENTIREBUFFER = 0x00000002;
constexpr DWORD DSSCL_NORMAL = 1;
constexpr DWORD DSSCL_PRIORITY = 2;
constexpr DWORD DSBPN_OFFSETSTOP = 0xFFFFFFFF;

constexpr LONG DSBVOLUME_MIN = -10000;
constexpr LONG DSBVOLUME_MAX = 0;
constexpr LONG DSBPAN_LEFT = -10000;
constexpr LONG DSBPAN_RIGHT = 10000;
constexpr DWORD DSBFREQUENCY_MIN = 100;
constexpr DWORD DSBFREQUENCY_MAX = 200000;
constexpr DWORD DSBSIZE_MIN = 4;
constexpr DWORD DSBSIZE_MAX = 0x0FFFFFFF;

class IDirectSoundObject {
public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;  // the references left; the object is gone at 0

protected:
    virtual ~IDirectSoundObject() = default;
};

// Position notifications are accepted and kept; nothing signals them, since the engine polls the cursors.
class IDirectSoundNotify : public IDirectSoundObject {
public:
    virtual HRESULT SetNotificationPositions(DWORD count, const DSBPOSITIONNOTIFY* positions) = 0;
};

// A ring of PCM. The play cursor moves as the output consumes the mix; the write cursor runs a few milliseconds
// ahead of it (equal to it while stopped), marking the first byte that is safe to write. Stop keeps the position.
// Lock hands out a copy of the region that Unlock writes back, so the mixer never reads half-written bytes.
class IDirectSoundBuffer : public IDirectSoundObject {
public:
    virtual HRESULT GetCurrentPosition(DWORD* play, DWORD* write) = 0;
    virtual HRESULT SetCurrentPosition(DWORD position) = 0;
    // One lock at a time; the region wraps at the end into the second pointer.
    virtual HRESULT Lock(DWORD offset, DWORD bytes, void** first, DWORD* firstBytes, void** second, DWORD* secondBytes,
                         DWORD flags) = 0;
    virtual HRESULT Unlock(void* first, DWORD firstBytes, void* second, DWORD secondBytes) = 0;
    virtual HRESULT Play(DWORD reserved, DWORD priority, DWORD flags) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetStatus(DWORD* status) = 0;
    // Hundredths of a decibel, DSBVOLUME_MIN (silence) .. DSBVOLUME_MAX (as recorded).
    virtual HRESULT SetVolume(LONG volume) = 0;
    virtual HRESULT GetVolume(LONG* volume) = 0;
    // Hundredths of a decibel taken off the far side: negative attenuates the right, positive the left.
    virtual HRESULT SetPan(LONG pan) = 0;
    virtual HRESULT GetPan(LONG* pan) = 0;
    virtual HRESULT SetFrequency(DWORD frequency) = 0;
    virtual HRESULT GetFrequency(DWORD* frequency) = 0;
    // Primary buffer only; the stand-in keeps 44.1 kHz 16-bit stereo and accepts only that.
    virtual HRESULT SetFormat(const WAVEFORMATEX* format) = 0;
    virtual HRESULT Restore() = 0;
    // The buffer's notify interface (a new reference); E_NOINTERFACE without DSBCAPS_CTRLPOSITIONNOTIFY.
    virtual HRESULT QueryNotify(IDirectSoundNotify** notify) = 0;
};

class IDirectSound8 : public IDirectSoundObject {
public:
    virtual HRESULT CreateSoundBuffer(const DSBUFFERDESC* desc, IDirectSoundBuffer** buffer, void* outer) = 0;
    virtual HRESULT SetCooperativeLevel(HWND window, DWORD level) = 0;
};

// Creates the device on the output chosen with dsound::SelectOutput; DSERR_NODRIVER when that output cannot
// start (no audio device, or the output "none").
HRESULT DirectSoundCreate8(const void* deviceGuid, IDirectSound8** device, void* outer);

}  // namespace host
