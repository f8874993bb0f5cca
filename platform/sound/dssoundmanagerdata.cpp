/*
 * Opens the DirectSound device, sets the primary buffer's format and hands out stream instances
 * that share one scratch block and one failure log. The device pointer is published in a
 * process-wide atomic, through which each new instance finds it. Installing the factory connects
 * this to the sound manager.
 */
#include "platform/sound/dssoundmanagerdata.h"

#include <atomic>

#include "platform/render/dxerror.h"
#include "platform/sound/dssoundinstancedata.h"

namespace TS50 {

using namespace host;

namespace {

std::atomic<IDirectSound8*> gDirectSound{nullptr};

}  // namespace

IDirectSound8* GetDirectSound() { return gDirectSound; }

TDsSoundManagerData::TDsSoundManagerData() : mScratch(TDsSoundInstanceData::kHalfBytes) {
    HRESULT hr = DirectSoundCreate8(nullptr, &mDirectSound, nullptr);
    if (FAILED(hr)) {
        REPORT_DX_ERROR(hr);
        mDirectSound = nullptr;
        return;
    }
    // Published before the primary buffer is made, so a failure there still leaves instances a
    // device to use.
    gDirectSound = mDirectSound;
    DSBUFFERDESC desc;
    desc.dwSize = sizeof(DSBUFFERDESC);
    desc.dwFlags = DSBCAPS_PRIMARYBUFFER;
    hr = mDirectSound->CreateSoundBuffer(&desc, &mPrimary, nullptr);
    if (FAILED(hr)) {
        REPORT_DX_ERROR(hr);
        mPrimary = nullptr;
        return;
    }
    WAVEFORMATEX format;
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = 2;
    format.nSamplesPerSec = 44100;
    format.nAvgBytesPerSec = 176400;
    format.nBlockAlign = 4;
    format.wBitsPerSample = 16;
    hr = mPrimary->SetFormat(&format);
    if (FAILED(hr)) REPORT_DX_ERROR(hr);
}

TDsSoundManagerData::~TDsSoundManagerData() {
    if (mPrimary) mPrimary->Release();
    IDirectSound8* published = mDirectSound;
    // Clears the pointer only if it is still this manager's device; one published since by another
    // manager stays.
    gDirectSound.compare_exchange_strong(published, nullptr);
    if (mDirectSound) mDirectSound->Release();
}

std::unique_ptr<TSoundInstanceData> TDsSoundManagerData::CreateInstanceData(TClockPtr clock,
                                                                            std::shared_ptr<TSoundDataSource> source,
                                                                            std::shared_ptr<TSound> sound, bool loop) {
    // The instances keep raw pointers to the scratch block and the log, so they must not be used
    // after this manager is gone.
    return std::make_unique<TDsSoundInstanceData>(std::move(clock), std::move(source), std::move(sound), loop,
                                                  mScratch.data(), &mCursorLog);
}

void InstallDsSound() {
    SetSoundManagerDataFactory(
        []() -> std::unique_ptr<TSoundManagerData> { return std::make_unique<TDsSoundManagerData>(); });
}

}  // namespace TS50
