#include "game/startup/startgame.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "core/base/threadnumber.h"
#include "core/image/imagefile.h"
#include "host/os/files.h"

namespace {

// Runs the game headless with its per-user data below a fresh folder; answers that folder, empty when the folder
// could not be made or the game did not end cleanly.
std::string RunHeadless(const char* commandLine) {
    char folder[] = "/tmp/brassmoor-startgame-XXXXXX";
    if (!mkdtemp(folder)) return std::string();
    setenv("XDG_DATA_HOME", folder, 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    return Brassmoor::BrassmoorMain(commandLine) == 0 ? std::string(folder) : std::string();
}

// The start-up game, headless: it opens its window, draws the test picture, saves a screenshot, asks to close
// and answers its own close request with a clean exit.
TEST(StartGame, HeadlessRunDrawsTheTestPictureAndClosesCleanly) {
    const std::string folder = RunHeadless("--multiple options=headlessseconds=0.2&vsyncwinmode=0");
    ASSERT_FALSE(folder.empty());

    const std::string shot = folder + "/Vantrell/Brassmoor/screenshot.png";
    ASSERT_TRUE(host::PathExists(shot));
    std::uint8_t* pixels = nullptr;
    std::uint32_t width = 0, height = 0;
    ASSERT_TRUE(TS50::ReadPng(("::" + shot).c_str(), &pixels, &width, &height, nullptr));
    ASSERT_EQ(width, 1024u);
    ASSERT_EQ(height, 768u);
    auto rgb = [&](int x, int y) {
        const std::uint8_t* p = pixels + (static_cast<std::uint32_t>(y) * width + x) * 4;
        return static_cast<std::uint32_t>(p[2]) << 16 | p[1] << 8 | p[0];
    };
    auto near = [](std::uint32_t a, std::uint32_t b) {
        for (int shift : {0, 8, 16}) {
            const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
            if (d > 3 || d < -3) return false;
        }
        return true;
    };
    // The 128 x 128 picture sits in the middle: red, green / blue, white quadrants on the dark background.
    EXPECT_TRUE(near(rgb(480, 350), 0xDC2828)) << std::hex << rgb(480, 350);
    EXPECT_TRUE(near(rgb(544, 350), 0x28C83C)) << std::hex << rgb(544, 350);
    EXPECT_TRUE(near(rgb(480, 420), 0x2846DC)) << std::hex << rgb(480, 420);
    EXPECT_TRUE(near(rgb(544, 420), 0xF0F0F0)) << std::hex << rgb(544, 420);
    EXPECT_TRUE(near(rgb(10, 10), rgb(1000, 700)));
    EXPECT_FALSE(near(rgb(10, 10), 0xDC2828));
    EXPECT_TRUE(near(rgb(447, 350), rgb(10, 10))) << "nothing drawn left of the picture";
    TS50::FreePngPixels(pixels);
}

// Texture locks and the draw guard take engine thread 0 for the main thread, so the thread that ran the start-up
// must hold number 0 however many start-up steps ask for a number.
TEST(StartGame, MainThreadHoldsEngineThreadNumberZero) {
    ASSERT_FALSE(RunHeadless("--multiple options=headlessseconds=0.05&vsyncwinmode=0").empty());
    EXPECT_EQ(TS50::GetThreadNumber(), 0);
}

// Headless, the game picks SDL's dummy audio driver itself, so nothing waits for a sound device, and the sample
// music and click load and play through it.
TEST(StartGame, HeadlessRunPlaysTheSampleSoundsOnTheDummyAudioDriver) {
    unsetenv("SDL_AUDIODRIVER");
    const std::string folder = RunHeadless("--multiple options=headlessseconds=0.1&vsyncwinmode=0");
    ASSERT_FALSE(folder.empty());
    std::ifstream in(folder + "/Vantrell/Brassmoor/logfile.txt", std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(log.find("SDL audio driver dummy"), std::string::npos) << log;
    for (const char* failure : {"could not be played", "No valid sound file", "OGG", "DX Error"}) {
        EXPECT_EQ(log.find(failure), std::string::npos) << failure << "\n" << log;
    }
}

}  // namespace
