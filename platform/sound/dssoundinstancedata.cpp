/*
 * Streams a sound through two halves of a looping DirectSound buffer. Play and Stop mostly change
 * state under the instance mutex; the device is first started by Refill, once half 1 holds data,
 * and a pending-start flag carries that request from one to the other. Each later Refill reads the
 * device cursors, picks the half not being played and decodes the next stretch into it. After the
 * data runs out, a half of silence is queued so that the last samples are heard before the buffer
 * stops. When construction fails at any step the buffer stays null and calls fall back to the base
 * class.
 */
#include "platform/sound/dssoundinstancedata.h"

#include <cstring>

#include "core/base/debuglog.h"
#include "platform/render/dxerror.h"
#include "platform/sound/dssoundmanagerdata.h"

namespace TS50 {

using namespace host;

namespace {

// A cursor read that keeps failing is logged at most once in this many milliseconds.
constexpr std::uint32_t kCursorLogIntervalMs = 5000;

}  // namespace

// The signed difference keeps the interval right when the 32-bit millisecond clock wraps: a last
// log at 0xFFFFFF00 and a read at 0x00000100 are 512 ms apart, so the report is only counted. The
// flag lets the first failure through whatever the clock reads.
void TCursorFailureLog::Report(HRESULT result, int line) {
    const std::uint32_t now = GetEngineTime();
    if (mLogged && static_cast<std::int32_t>(now - mLastLog) < static_cast<std::int32_t>(kCursorLogIntervalMs)) {
        ++mSkipped;
        return;
    }
    mLastLog = now;
    mLogged = true;
    ReportDxError(result, __FILE__, line);
    if (mSkipped) {
        DebugOut(TString::Format("Sound refills skipped for failed cursor reads since the last report: %u", mSkipped));
        mSkipped = 0;
    }
}

TDsSoundInstanceData::TDsSoundInstanceData(TClockPtr clock, std::shared_ptr<TSoundDataSource> source,
                                           std::shared_ptr<TSound> sound, bool loop, std::uint8_t* scratch,
                                           TCursorFailureLog* cursorLog)
    : TSoundInstanceData(std::move(clock), source, std::move(sound), loop), mScratch(scratch), mCursorLog(cursorLog) {
    for (SyncHandle& event : mEvents) {
        event = CreateEvent(false, false);
        if (!event) return;
    }
    IDirectSound8* device = GetDirectSound();
    if (!device) {
        DebugOut("Warning: No DirectSound handle found. No sound device on system?");
        return;
    }
    // Only mono or stereo sources with a positive rate get a buffer. The source was copied, not
    // moved, into the base, so it can still be read here.
    if (!source || source->GetChannels() < 1 || source->GetChannels() > 2 || source->GetSampleRate() <= 0) return;
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = static_cast<WORD>(source->GetChannels());
    format.nSamplesPerSec = static_cast<DWORD>(source->GetSampleRate());
    format.wBitsPerSample = 16;
    // Two bytes per sample and channel: stereo at 44100 Hz gives 4 bytes a frame and 176400 bytes
    // a second, so one half of 262144 bytes lasts about 1.5 seconds. A refill must come at least
    // that often.
    format.nBlockAlign = static_cast<WORD>(format.nChannels * 2);
    format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
    DSBUFFERDESC desc;
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = DSBCAPS_CTRLFREQUENCY | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME | DSBCAPS_CTRLPOSITIONNOTIFY |
                   DSBCAPS_GLOBALFOCUS | DSBCAPS_GETCURRENTPOSITION2;
    desc.dwBufferBytes = kBufferBytes;
    desc.lpwfxFormat = &format;
    IDirectSoundBuffer* buffer = nullptr;
    HRESULT hr = device->CreateSoundBuffer(&desc, &buffer, nullptr);
    if (FAILED(hr)) {
        REPORT_DX_ERROR(hr);
        return;
    }
    hr = buffer->QueryNotify(&mNotify);
    if (FAILED(hr)) {
        REPORT_DX_ERROR(hr);
        buffer->Release();
        return;
    }
    // DirectSound takes notification positions only while the buffer is stopped, so this comes
    // before any Play.
    const DSBPOSITIONNOTIFY positions[2] = {{0, mEvents[0]}, {kHalfBytes, mEvents[1]}};
    hr = mNotify->SetNotificationPositions(2, positions);
    if (FAILED(hr)) {
        REPORT_DX_ERROR(hr);
        mNotify->Release();
        mNotify = nullptr;
        buffer->Release();
        return;
    }
    // Set last, once everything has succeeded: a non-null buffer means that the notify interface
    // exists too.
    mBuffer = buffer;
    mStartPending = true;
}

TDsSoundInstanceData::~TDsSoundInstanceData() {
    {
        // Stop locks the same mutex again, so the lock must be re-entrant for its thread. The
        // events are closed after the buffer that signals them has been released.
        TMutexLock hold(mMutex, -1);
        Stop(0.0f);
        if (mNotify) mNotify->Release();
        if (mBuffer) mBuffer->Release();
        mNotify = nullptr;
        mBuffer = nullptr;
    }
    for (SyncHandle event : mEvents) {
        if (event) CloseHandle(event);
    }
}

void TDsSoundInstanceData::StopBuffer() {
    const HRESULT hr = mBuffer->Stop();
    if (FAILED(hr)) REPORT_DX_ERROR(hr);
}

void TDsSoundInstanceData::StartBuffer() {
    // Looping playback makes the two halves a ring. Play goes on from the current position, which
    // is what lets a paused stream resume where it was.
    const HRESULT hr = mBuffer->Play(0, 0, DSBPLAY_LOOPING);
    if (FAILED(hr)) REPORT_DX_ERROR(hr);
}

void TDsSoundInstanceData::Play(bool restart, float fadeIn) {
    TMutexLock hold(mMutex, -1);
    if (!mBuffer) {
        TSoundInstanceData::Play(restart, fadeIn);
        return;
    }
    StartFade(fadeIn, 0.0f, 1.0f, false);
    ApplyVolume(mMixVolume);
    if (restart) {
        StopBuffer();
        mBuffer->SetCurrentPosition(0);
        Rewind();
        // A sound without length counts as ended from the start, yet the first refill still runs
        // because no end half is recorded.
        mDataEnded = GetTotalDuration() <= 0.0f;
        // Half 2 counts as the last one filled, so the first refill does not take half 1 for
        // already written.
        mLastFilled = 2;
        mEndHalf = 0;
        mPlaying = false;
    }
    // Without a restart, a sound that is already playing only has its fade and volume changed.
    if (!mPlaying) {
        mStartPending = true;
        mPlaying = true;
    }
}

void TDsSoundInstanceData::Stop(float fadeOut) {
    TMutexLock hold(mMutex, -1);
    if (!mBuffer) {
        TSoundInstanceData::Stop(fadeOut);
        return;
    }
    EndFade();
    // A stopped sound must not come back when a later unpause arrives.
    mResumable = false;
    if (!mPlaying) {
        mDone = true;
    } else if (fadeOut > 0.0f) {
        // The stream goes on filling in order while the ramp runs; its end stops the sound.
        StartFade(fadeOut, 1.0f, 0.0f, true);
        return;
    } else {
        StopBuffer();
        mPlaying = false;
        mDone = true;
    }
    mStartPending = true;
}

void TDsSoundInstanceData::SetPaused(bool paused) {
    TMutexLock hold(mMutex, -1);
    EndFade();
    if (!mBuffer) return;
    if (paused) {
        // A second pause returns here and leaves the resumable flag from the first one in place.
        if (!mPlaying) return;
        StopBuffer();
        mPlaying = false;
        mResumable = true;
    } else if (mResumable) {
        mResumable = false;
        mPlaying = true;
        // A buffer not yet started is started by the next refill, from its first half.
        if (!mStartPending) StartBuffer();
    }
}

void TDsSoundInstanceData::SetPan(float pan) {
    TMutexLock hold(mMutex, -1);
    if (mBuffer) mBuffer->SetPan(PanToDevicePan(pan));
}

void TDsSoundInstanceData::SetDeviceVolume(std::int32_t attenuation) {
    if (!mBuffer) return;
    DWORD status = 0;
    HRESULT hr = mBuffer->GetStatus(&status);
    if (FAILED(hr)) REPORT_DX_ERROR(hr);
    // Each volume change also checks for lost buffer memory. With a start still pending, starting
    // is left to Refill, which writes half 1 first.
    if (SUCCEEDED(hr) && (status & DSBSTATUS_BUFFERLOST)) {
        hr = mBuffer->Restore();
        if (FAILED(hr)) REPORT_DX_ERROR(hr);
        // A lost buffer stopped playing; the refills bring its content back.
        if (SUCCEEDED(hr) && mPlaying && !mStartPending) StartBuffer();
    }
    hr = mBuffer->SetVolume(attenuation);
    if (FAILED(hr)) REPORT_DX_ERROR(hr);
}

// Returns false when the sound is not playing, has played out or its buffer cannot be locked; a
// skipped step returns true.
bool TDsSoundInstanceData::Refill() {
    TMutexLock hold(mMutex, -1);
    if (!mBuffer) return TSoundInstanceData::Refill();
    if (!mPlaying) return false;
    DWORD play = 0, write = 0;
    const HRESULT cursors = mBuffer->GetCurrentPosition(&play, &write);
    if (FAILED(cursors)) {
        mCursorLog->Report(cursors, __LINE__);
        return true;
    }
    // The half to write is the one without the cursors. With play at 10000 and write at 14000,
    // both below 262144, half 2 is written at offset 262144; with play at 260000 and write at
    // 264000 nothing is written.
    int target;
    DWORD offset;
    if (mStartPending) {
        target = 1;
        offset = 0;
    } else if ((play < kHalfBytes) != (write < kHalfBytes)) {
        // The cursors straddle a boundary: either half may be being read, so neither is written this time.
        return true;
    } else if (write < kHalfBytes) {
        target = 2;
        offset = kHalfBytes;
    } else {
        target = 1;
        offset = 0;
    }
    // This half is already filled and the cursors have not moved on. If a start is pending, half 1
    // still holds its data and the buffer can start at once.
    if (target == mLastFilled) {
        if (mStartPending) {
            mStartPending = false;
            StartBuffer();
        }
        return true;
    }
    // Say the data runs out partway through half 1. The next refill gets no bytes, fills half 2
    // with silence and records 2 as the end half. When half 1 comes up again, the cursors are in
    // half 2, so all data has been played and the buffer can stop.
    if (mDataEnded && mEndHalf != 0 && mEndHalf != target) {
        mDone = true;
        StopBuffer();
        mPlaying = false;
        return false;
    }
    mLastFilled = target;
    std::uint32_t written = 0;
    mDataEnded = !Fill(kHalfBytes, mScratch, &written, mLoop);
    if (written == 0) mEndHalf = target;
    void* first = nullptr;
    void* second = nullptr;
    DWORD firstBytes = 0, secondBytes = 0;
    // Lock can hand back two pieces when a range wraps past the buffer's end, hence the second
    // copy.
    const HRESULT hr = mBuffer->Lock(offset, kHalfBytes, &first, &firstBytes, &second, &secondBytes, 0);
    if (FAILED(hr)) {
        REPORT_DX_ERROR(hr);
        return false;
    }
    // Fill has cleared the rest of the scratch half, so one copy writes the data and the silence after it.
    std::memcpy(first, mScratch, firstBytes);
    if (second) std::memcpy(second, mScratch + firstBytes, secondBytes);
    mBuffer->Unlock(first, firstBytes, second, secondBytes);
    // Starting only after the copy keeps stale content of half 1 from being heard.
    if (mStartPending) {
        mStartPending = false;
        StartBuffer();
    }
    return true;
}

}  // namespace TS50
