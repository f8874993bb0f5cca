#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/text/stringtable.h"
#include "tests/support/game/sampletest.h"

namespace sample_test {
namespace {

namespace fs = std::filesystem;

using OwnScenesTest = SampleTest;

// Every message name ("msg_...") in the hand-written files of a scene or peep view is one of the banners or notes its
// start names for the message helper, each is a picture of the scene's folder that starts hidden, and the strings
// table (the game's own reader, on the hand-written file) has its words under its name.
TEST_F(OwnScenesTest, EveryMessageIsAHiddenBannerOfItsFolderWithWordsInTheStringsTable) {
    Write("assets/strings.xml", ReadFile(fs::path(BRASSMOOR_ASSETS) / "strings.xml"));
    Mount();
    TS50::TStringTable strings;
    ASSERT_TRUE(strings.Load("strings.xml"));

    const std::regex message(R"lua("(msg_\w+)")lua");
    const std::regex bannerList(R"((banners|notes)\s*=\s*\{([^}]*)\})");
    int scenes = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(BRASSMOOR_ASSETS) / "levels")) {
        const std::string start = ReadFile(entry.path() / "start.lua");
        const std::string logic = ReadFile(entry.path() / "logic.lua");
        const std::string folder = "levels/" + entry.path().filename().string();
        std::set<std::string> banners;
        for (std::sregex_iterator list(start.begin(), start.end(), bannerList), end; list != end; ++list) {
            const std::string names = (*list)[2];
            for (std::sregex_iterator m(names.begin(), names.end(), message); m != end; ++m) banners.insert((*m)[1]);
        }
        if (banners.empty()) {
            EXPECT_FALSE(std::regex_search(logic, message)) << folder << " says a message but names no banners";
            continue;
        }
        ++scenes;
        for (const std::string& banner : banners) {
            bool hidden = false, found = false;
            for (const PictureRecord& p : index_.pictures) {
                if (p.name != folder + "/" + banner) continue;
                found = true;
                hidden = p.state == "hidden";
            }
            EXPECT_TRUE(found && hidden) << folder << ": no hidden picture " << banner;
            EXPECT_NE(std::string(strings.GetString(banner.c_str()).CStr()), "#####") << banner << " has no words";
        }
        for (const std::string* text : {&start, &logic}) {
            for (std::sregex_iterator m(text->begin(), text->end(), message), end; m != end; ++m)
                EXPECT_EQ(banners.count((*m)[1]), 1u) << folder << " says " << (*m)[1] << ", which is not a banner";
        }
        if (logic.find("refuse(") != std::string::npos) {
            EXPECT_EQ(banners.count("msg_nouse"), 1u) << folder << " refuses with no banner for it";
        }
    }
    EXPECT_GE(scenes, 10) << "too few scenes with messages were found";
}

// A scene's banners stand at the top right; where that would cover a labelled thing, a piece or a way of the scene,
// they stand at the bottom, beside a way there. So no banner of a scene or peep view, nor the banner of a chapter's
// opening over its first scene, covers a thing the scene shows at its start: the opening's banner once hid two
// labelled cards for its whole length.
TEST_F(OwnScenesTest, NoBannerCoversALabelledThingAPieceOrAWayTheSceneShowsAtItsStart) {
    const std::regex sceneFolder(R"(levels/\d\d(spy)?)");
    const std::map<std::string, std::string> openings = {
        {"levels/bonus022", "levels/31"}, {"levels/bonus032", "levels/41"}, {"levels/bonus042", "levels/51"}};
    const auto folderOf = [](const PictureRecord& p) { return p.name.substr(0, p.name.rfind('/')); };
    const auto overlap = [](const PictureRecord& a, const PictureRecord& b) {
        return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
    };
    int banners = 0;
    for (const PictureRecord& banner : index_.pictures) {
        const std::string leaf = LeafOf(banner.name), folder = folderOf(banner);
        const auto opening = openings.find(folder);
        const bool message = std::regex_match(folder, sceneFolder) && leaf.rfind("msg_", 0) == 0;
        if (!message && opening == openings.end()) continue;
        const std::string scene = opening != openings.end() ? opening->second : folder;
        ++banners;
        for (const PictureRecord& thing : index_.pictures) {
            const std::string name = LeafOf(thing.name);
            if (folderOf(thing) != scene || thing.state != "shown" || name.rfind("msg_", 0) == 0) continue;
            if (thing.label.empty() && name.rfind("pazzle", 0) != 0 && name.rfind("way", 0) != 0) continue;
            EXPECT_FALSE(overlap(banner, thing))
                << banner.name << " covers " << thing.name << " \"" << thing.label << "\"";
        }
    }
    EXPECT_GT(banners, 60);
}

// A chapter's piece task counts 25 pieces: the chapter's scenes and peep views place that many. Chapter 3's compiled
// scenes name 26 places for pieces, all of which the sample fills.
TEST_F(OwnScenesTest, EachChapterPlacesThePiecesItsTaskCounts) {
    const std::regex sceneFolder(R"(levels/(\d)\d(spy)?)");
    const std::regex piece(R"(pazzle\d\d)");
    std::map<int, int> pieces;
    for (const PictureRecord& p : index_.pictures) {
        const std::string folder = p.name.substr(0, p.name.rfind('/'));
        std::smatch chapter;
        if (std::regex_match(folder, chapter, sceneFolder) && std::regex_match(LeafOf(p.name), piece))
            ++pieces[std::stoi(chapter[1])];
    }
    EXPECT_EQ(pieces, (std::map<int, int>{{1, 25}, {2, 25}, {3, 26}, {4, 25}, {5, 25}}));
}

}  // namespace
}  // namespace sample_test
