#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/asset.h"
#include "core/asset/assetmanager.h"
#include "core/prefs/prefsdb.h"
#include "game/scene/levelimages.h"
#include "tests/core/text/pixeltexture.h"
#include "tests/support/game/gamedatatest.h"
#include "tests/support/game/playerprefs.h"

namespace game_test {

// A picture set of the folder "levels/t" over in-memory description files, with pictures that live in memory
// (cached where the set looks them up) and a player's preferences that the test can read and write.
class LevelImagesTest : public GameDataTest {
protected:
    using Texture = TS50::testing::PixelTexture;
    static constexpr const char* kDir = "levels/t";

    void SetUp() override {
        GameDataTest::SetUp();
        manager_ = std::make_unique<TS50::TAssetManager>();
        OpenPrefs();
    }
    void TearDown() override {
        prefs_ = nullptr;
        player_.reset();
        textures_.clear();
        manager_.reset();
        GameDataTest::TearDown();
    }

    // A picture (or a sector's picture, name beginning with "_") of width x height pixels of one colour, found
    // under dir/name.
    std::shared_ptr<Texture> Picture(const std::string& name, std::uint32_t width, std::uint32_t height,
                                     std::uint32_t fill = 0xFF808080u, const std::string& dir = kDir) {
        auto texture = std::make_shared<Texture>(width, height, fill);
        const TS50::TString path = (dir + "/" + name).c_str();
        manager_->AddAsset(path, texture, false);
        manager_->AddAsset(TS50::CanonicalAssetName(path + "?slow"), texture, false);
        textures_.push_back(texture);
        return texture;
    }
    static void SetAlpha(Texture& texture, int x, int y, std::uint32_t alpha) {
        std::uint32_t& pixel = texture.pixels[static_cast<std::size_t>(y) * texture.GetWidth() + x];
        pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
    }

    // The set built from these description files (fx.lua left out when empty). Compiled description files are
    // cached by name, so other texts need another folder.
    std::unique_ptr<Brassmoor::LevelImages> Build(const std::string& images, const std::string& fx = "",
                                                  const std::string& dir = kDir) {
        Put(dir + "/images.lua", images);
        if (!fx.empty()) Put(dir + "/fx.lua", fx);
        return std::make_unique<Brassmoor::LevelImages>(dir.c_str());
    }

    // A fresh player manager over the in-memory preferences of one current player.
    void OpenPrefs() {
        prefs_ = nullptr;
        player_.reset();
        auto prefs = std::make_unique<TS50::TPrefsDB>(false, (UserFolder() + "/prefsdb.dat").c_str());
        prefs->SetString("name", "Ada", 0, false);
        prefs->SetCurrentUser(0);
        player_ = std::make_unique<PlayerScope>(std::move(prefs));
        prefs_ = player_->Prefs();
    }

    int Pref(const std::string& key, int fallback = -1) {
        return prefs_->GetInt(key.c_str(), fallback, TS50::TPrefsDB::kCurrentUser);
    }
    void SetPref(const std::string& key, int value) {
        prefs_->SetInt(key.c_str(), value, TS50::TPrefsDB::kCurrentUser, false);
    }

    std::unique_ptr<TS50::TAssetManager> manager_;
    std::unique_ptr<PlayerScope> player_;
    TS50::TPrefsDB* prefs_ = nullptr;                 // the player manager's
    std::vector<std::shared_ptr<Texture>> textures_;  // the cache keeps weak references only
};

}  // namespace game_test
