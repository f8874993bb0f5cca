/*
 * Plays DirectSound buffers through the null output, which hands the mixed samples back to the
 * test, and checks that a new buffer is silent. The output has to be selected before the device is
 * created, since the fixture fetches it right after. TearDown selects SDL again, so that the
 * choice does not reach other tests in the process.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "host/dsound/dsound.h"
#include "host/dsound/output.h"

namespace soundbuffer_test {

using namespace host;

class SoundBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        dsound::SelectOutput(dsound::OutputKind::kNull);
        ASSERT_EQ(DirectSoundCreate8(nullptr, &device_, nullptr), DS_OK);
        output_ = dsound::GetNullOutput();
        ASSERT_NE(output_, nullptr);
    }
    void TearDown() override {
        if (device_) device_->Release();
        dsound::SelectOutput(dsound::OutputKind::kSdl);
    }

    // Makes a stereo 16-bit buffer at the output's own rate. The caller owns the reference
    // returned.
    IDirectSoundBuffer* MakeBuffer(DWORD bytes) {
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = dsound::kOutputRate;
        format.wBitsPerSample = 16;
        // Two channels of two bytes each; the byte rate below follows from this.
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = format.nBlockAlign * format.nSamplesPerSec;
        DSBUFFERDESC desc;
        desc.dwSize = sizeof(DSBUFFERDESC);
        desc.dwFlags = DSBCAPS_CTRLVOLUME;
        desc.dwBufferBytes = bytes;
        desc.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        EXPECT_EQ(device_->CreateSoundBuffer(&desc, &buffer, nullptr), DS_OK);
        return buffer;
    }

    // The buffer's bytes as a lock sees them.
    static std::vector<unsigned char> Contents(IDirectSoundBuffer* buffer) {
        void* first = nullptr;
        DWORD firstBytes = 0;
        // The flag locks the whole buffer whatever byte count is given, here 0. Starting at offset
        // 0 nothing wraps, so no second part is asked for.
        EXPECT_EQ(buffer->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        // Copied because the pointer is good only until Unlock.
        std::vector<unsigned char> bytes(static_cast<unsigned char*>(first),
                                         static_cast<unsigned char*>(first) + firstBytes);
        buffer->Unlock(first, firstBytes, nullptr, 0);
        return bytes;
    }

    IDirectSound8* device_ = nullptr;
    dsound::NullOutput* output_ = nullptr;
};

// The storage of a buffer that went serves the next buffer of its size, which must still start silent: a sound
// shorter than its buffer would otherwise play the end of the sound before it.
TEST_F(SoundBufferTest, ABufferMadeWhereALoudOneWentStartsSilent) {
    constexpr DWORD kBytes = 64 * 1024;
    // Round 0 has no loud buffer before it; rounds 1 and 2 come after one that was filled and
    // released.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        IDirectSoundBuffer* buffer = MakeBuffer(kBytes);
        ASSERT_NE(buffer, nullptr);
        const std::vector<unsigned char> contents = Contents(buffer);
        ASSERT_EQ(contents.size(), kBytes);
        EXPECT_TRUE(std::all_of(contents.begin(), contents.end(), [](unsigned char b) { return b == 0; }));
        // Looping keeps the buffer playing through both advances, so the loud bytes written later
        // are heard without a second Play.
        ASSERT_EQ(buffer->Play(0, 0, DSBPLAY_LOOPING), DS_OK);
        const std::vector<std::int16_t> mix = output_->AdvanceMs(100);
        EXPECT_TRUE(std::all_of(mix.begin(), mix.end(), [](std::int16_t s) { return s == 0; }));

        // Fill it loud, hear it, and let it go.
        void* first = nullptr;
        DWORD firstBytes = 0;
        ASSERT_EQ(buffer->Lock(0, 0, &first, &firstBytes, nullptr, nullptr, DSBLOCK_ENTIREBUFFER), DS_OK);
        std::memset(first, 0x55, firstBytes);
        ASSERT_EQ(buffer->Unlock(first, firstBytes, nullptr, 0), DS_OK);
        const std::vector<std::int16_t> loud = output_->AdvanceMs(100);
        EXPECT_TRUE(std::any_of(loud.begin(), loud.end(), [](std::int16_t s) { return s != 0; }));
        // The last reference goes, which frees the storage for the next round.
        buffer->Release();
    }
}

}  // namespace soundbuffer_test
