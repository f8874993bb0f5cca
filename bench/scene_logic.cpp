// One run of a scene's logic per pointer move, for a "logic.lua" of 60 rules of the kinds scenes are written with:
// sector clicks, item uses, picture pick-ups and state rules on saved values. The run must stay well under 0.2 ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "core/prefs/prefsdb.h"
#include "game/items/gameitems.h"
#include "game/scene/levelimages.h"
#include "game/scene/levellogic.h"
#include "tests/host/os/tempfolder.h"
#include "tests/support/stubtexture.h"

namespace {

using namespace TS50;

constexpr const char* kDir = "levels/bench";
constexpr int kGroups = 15;  // four rules each

// A picture with readable pixels, opaque everywhere, so that sector masks and hit tests do their real work.
class OpaqueTexture : public testing::StubTexture {
public:
    OpaqueTexture(std::uint32_t width, std::uint32_t height)
        : StubTexture(width, height, "bench", true), mPixels(width * height, 0xFF808080u) {}
    // The pitch is the width in pixels, not bytes: a 120 by 90 texture reports 120, so row y
    // starts at element y * 120 of the buffer. The pointer stays owned by the texture.
    bool Lock(std::uint32_t** out, std::int32_t* pitch, int) override {
        *out = mPixels.data();
        *pitch = static_cast<std::int32_t>(mWidth);
        return true;
    }

private:
    std::vector<std::uint32_t> mPixels;
};

// The text of the scene's "images.lua" and "logic.lua", built together so that the names in the
// rules match the pictures added.
struct SceneFiles {
    std::string images;
    std::string logic;
};

SceneFiles MakeScene() {
    SceneFiles files;
    for (int i = 0; i < kGroups; ++i) {
        const std::string n = std::to_string(i);
        // Five columns by three rows: group 7 lands at x = 40 + 2 * 180 = 400, y = 60 + 1 * 200 =
        // 260, and its piece at 460, 360. The piece's offset of 100 down exceeds the 90 pixel
        // height of the door's texture.
        const int x = 40 + (i % 5) * 180;
        const int y = 60 + (i / 5) * 200;
        files.images += "addImage('_door" + n + "', " + std::to_string(x) + ", " + std::to_string(y) + ", true)\n";
        files.images +=
            "addImage('piece" + n + "', " + std::to_string(x + 60) + ", " + std::to_string(y + 100) + ", true)\n";
        files.logic += "if logicSectorClick('_door" + n + "') then actionSetGlobal('door" + n + "', 1) end\n";
        files.logic += "if logicSectorItemClick('_door" + n + "', 'gear') then actionItemDel('gear') end\n";
        files.logic += "if logicImageClick('piece" + n + "') then actionImageToItem('piece" + n + "', 'gear') end\n";
        // The state rule reads the global that the group's first rule sets, so the two must build
        // the same name.
        files.logic += "if actionGetGlobal('door" + n + "') == 1 and not logicImageVisible('piece" + n +
                       "') then actionImageShow('piece" + n + "', true) end\n";
    }
    return files;
}

// Builds the scene in memory, then times each OnMouseMove on its own, because the percentiles need
// single samples and not the framework's average.
void SceneLogicRunPerMove(benchmark::State& state) {
    SetSetting("encryptionkey", "Br4ssm00rBench");
    const host_test::TempFolder temp;
    const std::string& folder = temp.path();
    if (folder.empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    auto prefs = std::make_unique<TPrefsDB>(false, TString(folder.c_str()) + "/prefsdb.dat");
    prefs->SetString("name", "Ada", 0, false);
    prefs->SetCurrentUser(0);
    auto assets = std::make_unique<TAssetManager>();
    std::vector<std::shared_ptr<OpaqueTexture>> textures;
    for (int i = 0; i < kGroups; ++i) {
        const std::string n = std::to_string(i);
        for (const std::string& name : {"_door" + n, "piece" + n}) {
            auto texture = std::make_shared<OpaqueTexture>(120, 90);
            const TString path = TString(kDir) + "/" + name.c_str();
            assets->AddAsset(path, texture, false);
            // The same texture goes in under a second name, the canonical form of the path with
            // "?slow", so both lookups find one object.
            assets->AddAsset(CanonicalAssetName(path + "?slow"), texture, false);
            textures.push_back(texture);
        }
    }
    // These strings live outside the block below, so the registered bytes stay valid until the
    // names are registered again with null.
    const SceneFiles files = MakeScene();
    const std::string start;
    RegisterMemoryFile("levels/bench/images.lua", files.images.data(), static_cast<std::uint32_t>(files.images.size()));
    RegisterMemoryFile("levels/bench/start.lua", start.data(), 0);
    RegisterMemoryFile("levels/bench/logic.lua", files.logic.data(), static_cast<std::uint32_t>(files.logic.size()));
    {
        // The objects in this block hold on to the preferences and the scene's files, so they end
        // before either is taken down.
        Brassmoor::GameItems items(*prefs);
        items.actionTaskAdd("chest", "gear", 3, "", 0);
        Brassmoor::LevelImages images(kDir);
        Brassmoor::LevelLogic logic(kDir, images, nullptr, &items, *prefs);

        std::vector<double> micros;
        // Room for 65536 samples up front keeps the vector from reallocating between early runs.
        micros.reserve(1 << 16);
        int step = 0;
        for (auto _ : state) {
            // The pointer sweeps the screen, over and between the sectors and pictures.
            const int point[2] = {(step * 37) % 1024, (step * 53) % 768};
            // Step 28 gives x = 1036 % 1024 = 12 and y = 1484 % 768 = 716; the points repeat only
            // after 3072 steps.
            ++step;
            const auto begin = std::chrono::steady_clock::now();
            logic.OnMouseMove(point);
            const auto end = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(end - begin).count());
        }
        std::sort(micros.begin(), micros.end());
        if (!micros.empty()) {
            state.counters["median_us"] = micros[micros.size() / 2];
            // With 1000 samples this is index 990 of the sorted times, and the median is index
            // 500.
            state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
            state.counters["max_us"] = micros.back();
            // Counts times strictly above 100: of 99, 100 and 101 only the last counts.
            state.counters["over_100us"] =
                static_cast<double>(micros.end() - std::upper_bound(micros.begin(), micros.end(), 100.0));
        }
    }
    for (const char* name : {"levels/bench/images.lua", "levels/bench/start.lua", "levels/bench/logic.lua"})
        RegisterMemoryFile(name, nullptr, 0);
    assets.reset();
    // The preferences use a file in the temporary folder, so they go before the folder does.
    prefs.reset();
}
BENCHMARK(SceneLogicRunPerMove)->Unit(benchmark::kMicrosecond);

}  // namespace
