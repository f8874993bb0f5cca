#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/render/drawcache.h"
#include "core/render/renderer.h"
#include "core/sound/oggdatasource.h"
#include "core/sound/sound.h"
#include "core/sound/soundmanager.h"
#include "game/sound/gamesound.h"
#include "host/dsound/output.h"
#include "platform/sound/dssoundmanagerdata.h"
#include "tests/platform/sound/soundtestsupport.h"
#include "tests/support/game/gametest.h"
#include "tests/support/game/sampleindex.h"
#include "tests/support/testpaths.h"

namespace sample_test {

// The generated sample as the game reads it, on the game tests' screen (the offscreen GL device, 1024 x 768): the
// archive alone in a fresh assets folder (so nothing hand-written stands in for a generated file), mounted, with a
// sound manager on the null output and the real Ogg decoder, and the index read.
class SampleTest : public game_test::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        std::string error;
        ASSERT_TRUE(index_.Read(std::string(BRASSMOOR_SAMPLE_DIR) + "/sample.index", &error)) << error;
        std::filesystem::create_symlink(std::string(BRASSMOOR_SAMPLE_DIR) + "/sample.vtp",
                                        root_ + "/assets/sample.vtp");
        Mount();
        TS50::RegisterSoundFactories(*assets_);
        host::dsound::SelectOutput(host::dsound::OutputKind::kNull);
        TS50::InstallDsSound();
        TS50::RegisterOggDataSource();
        sound_ = std::make_unique<TS50::TSoundManager>(false);
        output_ = host::dsound::GetNullOutput();
        ASSERT_NE(output_, nullptr);
    }
    void TearDown() override {
        delete Brassmoor::gGameSound;
        Brassmoor::gGameSound = nullptr;
        sound_.reset();
        TS50::SetSoundManagerDataFactory(nullptr);
        host::dsound::SelectOutput(host::dsound::OutputKind::kSdl);
        GameTest::TearDown();
    }

    // The shared scene scripts beside the archive, as the game has them: the compiled scenes call them too.
    void PutSharedSceneScripts() {
        for (const auto& [name, bytes] : SharedSceneScripts()) Write("assets/" + name, bytes);
        Mount();
    }

    // The log lines that tell of something missing or failing.
    static std::vector<std::string> ErrorLines() {
        static const char* const kMarks[] = {"not found", "missing", "no valid", "cannot",     "could not",   "fail",
                                             "refused",   "error",   "corrupt",  "no picture", "out of range"};
        std::vector<std::string> lines;
        std::istringstream log(LogText());
        for (std::string line; std::getline(log, line);) {
            std::string lower = line;
            std::transform(lower.begin(), lower.end(), lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            if (std::any_of(std::begin(kMarks), std::end(kMarks),
                            [&](const char* mark) { return lower.find(mark) != std::string::npos; }))
                lines.push_back(line);
        }
        return lines;
    }
    static std::string Lines(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += "\n  " + line;
        return text;
    }

    // One pass of the frame loop, ms long, with the sound manager mixing that long.
    void Step(int ms) {
        GameTest::Step(ms);
        sound_test::RunSound(*sound_, *output_, static_cast<std::uint32_t>(ms));
    }

    // Draws one frame without reading it back (a scene's background covers the whole screen).
    void DrawFrame(const std::function<void()>& draw) {
        ASSERT_TRUE(renderer_->BeginDraw());
        ASSERT_TRUE(renderer_->Begin2d());
        draw();
        renderer_->End2d();
        renderer_->GetData()->GetDrawCache()->Flush();
        renderer_->EndDraw(1);
    }

    // Keeps a frame as a PNG beside the sample, for a person to look at.
    void Keep(const std::vector<std::uint32_t>& frame, const std::string& name) const {
        const std::string folder = std::string(BRASSMOOR_SAMPLE_DIR) + "/shots";
        std::filesystem::create_directories(folder);
        std::vector<std::uint32_t> opaque = frame;
        for (std::uint32_t& p : opaque) p |= 0xFF000000u;
        std::ofstream(folder + "/" + name + ".png", std::ios::binary)
            << Png(static_cast<std::uint32_t>(screen_.width), static_cast<std::uint32_t>(screen_.height), opaque);
    }

    SampleIndex index_;
    std::unique_ptr<TS50::TSoundManager> sound_;
    host::dsound::NullOutput* output_ = nullptr;
};

}  // namespace sample_test
