#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/prefs/prefsdb.h"
#include "core/render/drawspec.h"
#include "game/items/gameitems.h"
#include "tests/support/game/gamedatatest.h"
#include "tests/support/game/playerprefs.h"
#include "tests/support/stubtexture.h"

namespace game_test {

// One picture drawn through DrawSprite: its asset name, centre, alpha and scale.
struct Sprite {
    std::string name;
    float x, y, alpha, scale;
};
inline std::ostream& operator<<(std::ostream& out, const Sprite& s) {
    return out << s.name << " at (" << s.x << ", " << s.y << ") alpha " << s.alpha << " scale " << s.scale;
}

// A picture that notes each sprite draw instead of drawing.
class RecordingTexture : public TS50::testing::StubTexture {
public:
    RecordingTexture(std::string name, std::vector<Sprite>* log)
        : StubTexture(16, 16, "", true), mName(std::move(name)), mLog(log) {}
    void DrawSprite(float x, float y, float alpha, float scale, float, std::int32_t) override {
        mLog->push_back({mName, x, y, alpha, scale});
    }

private:
    std::string mName;
    std::vector<Sprite>* mLog;
};

// A player's preferences, no sound table, and recording pictures under their asset names: the panel's and the
// flights' drawing is read from the sprite log.
class InventoryPanelTest : public GameDataTest {
protected:
    void SetUp() override {
        GameDataTest::SetUp();
        manager_ = std::make_unique<TS50::TAssetManager>();
        prefs_ = OpenPlayerPrefs(UserFolder() + "/prefsdb.dat");
    }
    void TearDown() override {
        prefs_.reset();
        pictures_.clear();
        manager_.reset();
        GameDataTest::TearDown();
    }

    // A recording picture found under the name ("levels/items/gear").
    std::shared_ptr<RecordingTexture> Picture(const std::string& name) {
        auto texture = std::make_shared<RecordingTexture>(name, &drawn_);
        manager_->AddAsset(name.c_str(), texture, false);
        pictures_.push_back(texture);
        return texture;
    }
    // Recording pictures for every item, "none" and task picture the tasks name, and the badge.
    void Pictures(const Brassmoor::GameItems& items) {
        Picture("qen/circle");
        for (const Brassmoor::GameItems::Task& task : items.tasks) {
            Picture(std::string("levels/items/") + task.name.CStr());
            for (const auto* item : {&task.item1, &task.item2}) {
                if (item->name.IsEmpty()) continue;
                Picture(std::string("levels/items/") + item->name.CStr());
                Picture(std::string("levels/items/") + item->name.CStr() + "none");
            }
        }
    }

    std::vector<Sprite> drawn_;
    std::unique_ptr<TS50::TAssetManager> manager_;
    std::unique_ptr<TS50::TPrefsDB> prefs_;
    std::vector<std::shared_ptr<RecordingTexture>> pictures_;  // the cache keeps weak references only
};

}  // namespace game_test
