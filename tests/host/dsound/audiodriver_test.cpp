/*
 * Checks that the audio driver name reported is the one SDL was told to use.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/dsound/dsound.h"
#include "host/dsound/output.h"

namespace host::dsound {
namespace {

TEST(AudioDriverName, IsTheDriverTheSdlOutputPlaysOn) {
    // The 0 keeps a driver already set, hence the comparison with the variable.
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SelectOutput(OutputKind::kSdl);
    IDirectSound8* device = nullptr;
    ASSERT_EQ(DirectSoundCreate8(nullptr, &device, nullptr), DS_OK);
    const char* name = GetAudioDriverName();
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), std::getenv("SDL_AUDIODRIVER"));
    device->Release();
}

}  // namespace
}  // namespace host::dsound
