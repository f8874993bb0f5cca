#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/host/os/tempfolder.h"
#include "tests/support/testpaths.h"
#include "tools/common/toolfiles.h"
#include "tools/sample/generator.h"
#include "tools/sample/manifest.h"
#include "tools/sample/pictures.h"
#include "tools/sample/pixelfont.h"
#include "tools/sample/strings.h"

namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int status = -1;     // exit code; -1 when the program did not end normally
    std::string output;  // what it wrote to stdout and stderr
};

// Runs the generator with the arguments, collecting its output.
ToolRun RunTool(const std::vector<std::string>& args) {
    ToolRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return run;
    const pid_t child = fork();
    if (child == 0) {
        dup2(pipeEnds[1], 1);
        dup2(pipeEnds[1], 2);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> argv;
        std::string tool = BRASSMOOR_TOOL_SAMPLE;
        argv.push_back(tool.data());
        std::vector<std::string> copies = args;
        for (std::string& a : copies) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(tool.c_str(), argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    char buffer[4096];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = 0;
    if (child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status)) run.status = WEXITSTATUS(status);
    return run;
}

std::string ReadAll(const fs::path& path) {
    std::string bytes;
    toolfiles::ReadFile(path.string(), &bytes);
    return bytes;
}

class SampleGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        temp_ = std::make_unique<host_test::TempFolder>();
        ASSERT_FALSE(temp_->path().empty());
        root_ = temp_->path();
    }
    void TearDown() override { temp_.reset(); }

    static std::string Source(const char* part) { return std::string(BRASSMOOR_SAMPLE_SOURCE) + "/" + part; }
    // The game's words and every manifest of the sample's content.
    static void ReadWordsAndManifests(sample::Strings* strings, std::vector<sample::Folder>* folders) {
        std::string error;
        ASSERT_TRUE(sample::ReadStrings(ReadAll(fs::path(BRASSMOOR_ASSETS) / "strings.xml"), strings, &error)) << error;
        ReadManifests(folders);
    }
    // Every manifest of the sample's content.
    static void ReadManifests(std::vector<sample::Folder>* folders) {
        for (const auto& entry : fs::recursive_directory_iterator(Source("content"))) {
            if (!entry.is_regular_file() || entry.path().extension() != ".lua") continue;
            std::vector<std::string> errors;
            ASSERT_TRUE(sample::ReadManifestText(ReadAll(entry.path()), entry.path().string(), folders, &errors))
                << errors[0];
        }
    }

    std::unique_ptr<host_test::TempFolder> temp_;

    fs::path root_;
};

// A scene a player walks through ("12") or its peep view ("41spy"), whose banners a player reads.
bool IsSceneOrPeepView(const std::string& scene) {
    return scene.size() >= 2 && std::isdigit(static_cast<unsigned char>(scene[0])) &&
           std::isdigit(static_cast<unsigned char>(scene[1])) && (scene.size() == 2 || scene.substr(2) == "spy");
}

// The words of a text, in lower case, without what lies between them.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> found;
    std::string word;
    for (const char c : text + " ") {
        if (std::isalpha(static_cast<unsigned char>(c))) {
            word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (!word.empty()) {
            found.push_back(word);
            word.clear();
        }
    }
    return found;
}

// The words of the items' labels each chapter's scenes and peep views hand the panel, by the chapter's digit.
std::map<char, std::set<std::string>> ChapterItemWords(const std::vector<sample::Folder>& folders) {
    std::map<char, std::set<std::string>> chapterItems;
    for (const sample::Folder& folder : folders) {
        if (!IsSceneOrPeepView(folder.SceneName())) continue;
        for (const sample::ItemEntry& item : folder.items)
            for (const std::string& word : Words(item.label)) chapterItems[folder.SceneName()[0]].insert(word);
    }
    return chapterItems;
}

// Two runs on the same manifests give the same archive and index, byte for byte: the build's own run, and this one
// in another process, folder and time.
TEST_F(SampleGeneratorTest, TwoRunsGiveIdenticalBytes) {
    const ToolRun result = RunTool({Source("content"), Source("templates"), (root_ / "again").string(), "--strings",
                                    std::string(BRASSMOOR_ASSETS) + "/strings.xml"});
    ASSERT_EQ(result.status, 0) << result.output;
    for (const char* file : {"sample.vtp", "sample.index"}) {
        const std::string again = ReadAll(root_ / "again" / file);
        ASSERT_GT(again.size(), 100u) << file;
        EXPECT_TRUE(again == ReadAll(fs::path(BRASSMOOR_SAMPLE_DIR) / file)) << file << " differs from the build's";
    }
}

// A banner reads as a message, so every banner of a scene or a peep view carries words: a banner without them (the
// peep views' shelf and quay once were) showed a player an empty message. Puzzles may draw a pointer in its shape.
TEST_F(SampleGeneratorTest, EveryBannerOfASceneOrPeepViewCarriesWords) {
    std::vector<fs::path> manifests;
    for (const auto& entry : fs::recursive_directory_iterator(Source("content")))
        if (entry.is_regular_file() && entry.path().extension() == ".lua") manifests.push_back(entry.path());
    std::sort(manifests.begin(), manifests.end());
    ASSERT_GT(manifests.size(), 20u);
    int banners = 0;
    for (const fs::path& manifest : manifests) {
        std::vector<sample::Folder> folders;
        std::vector<std::string> errors;
        ASSERT_TRUE(sample::ReadManifestText(ReadAll(manifest), manifest.string(), &folders, &errors)) << errors[0];
        for (const sample::Folder& folder : folders) {
            const bool seen = IsSceneOrPeepView(folder.SceneName());
            for (const sample::ImageEntry& image : folder.images) {
                if (!seen || image.kind != "banner") continue;
                ++banners;
                EXPECT_FALSE(image.text.empty() && image.label.empty()) << folder.path << "/" << image.name;
            }
        }
    }
    EXPECT_GT(banners, 20);
}

// The scenes' and peep views' banners draw their words at one size, so that a message reads as large as the one
// before it (a short one was three times the size of a long one beside it), and each one's words fit it at that size.
// On the drawn banner the tallest dark stroke inside the words' margins is a letter's full height at that size.
TEST_F(SampleGeneratorTest, EveryBannerOfASceneOrPeepViewDrawsItsWordsAtTheOneBannerSize) {
    sample::Strings strings;
    std::string error;
    ASSERT_TRUE(sample::ReadStrings(ReadAll(fs::path(BRASSMOOR_ASSETS) / "strings.xml"), &strings, &error)) << error;
    const auto tallestStroke = [](const sample::Canvas& canvas, int left, int top, int right, int bottom) {
        int tallest = 0;
        for (int x = left; x < right; ++x) {
            int run = 0;
            for (int y = top; y < bottom; ++y) {
                const sample::Argb c = canvas.Get(x, y);
                const int luma = static_cast<int>(((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF)) / 3;
                run = sample::AlphaOf(c) == 255 && luma < 70 ? run + 1 : 0;
                tallest = std::max(tallest, run);
            }
        }
        return tallest;
    };
    int banners = 0;
    std::vector<sample::Folder> folders;
    ASSERT_NO_FATAL_FAILURE(ReadManifests(&folders));
    for (const sample::Folder& folder : folders) {
        const bool seen = IsSceneOrPeepView(folder.SceneName());
        for (const sample::ImageEntry& image : folder.images) {
            if (!seen || image.kind != "banner" || image.text.empty() || !image.size) continue;
            ++banners;
            const std::string where = folder.path + "/" + image.name;
            const std::string& words = strings[image.text];
            EXPECT_EQ(sample::WordsScale("banner", words, image.label, *image.size), sample::kBannerWordsScale)
                << where;
            EXPECT_TRUE(sample::WordsFit("banner", words, image.label, *image.size)) << where;
            const sample::Picture picture =
                sample::DrawPicture({where, image.label, "banner", "", *image.size, image.hue, words});
            const int margin = std::min(12, image.size->w / 6) + 6;
            EXPECT_EQ(tallestStroke(picture.canvas, margin, 6, image.size->w - margin, image.size->h - 6),
                      sample::pixelfont::kGlyphHeight * sample::kBannerWordsScale)
                << where;
        }
    }
    EXPECT_GT(banners, 40);
}

// Every label the sample draws on a picture stands on it whole and inside its shape: "ELEPHANT" was cut to "ELEPHA"
// on a small item and "WEIGHT" ran over the item's corners. Pictures without a size of the manifest's, the panel's
// items among them, grow wide enough.
TEST_F(SampleGeneratorTest, EveryLabelFitsItsPictureWhole) {
    const std::set<std::string> ownDrawing = {"sky",   "photo",    "ui_frame", "board_final", "board_start",
                                              "shade", "white",    "panel",    "toonramp",    "piece_mask",
                                              "clue",  "cut_mask", "top_mask"};
    int labels = 0;
    std::vector<sample::Folder> folders;
    ASSERT_NO_FATAL_FAILURE(ReadManifests(&folders));
    for (const sample::Folder& folder : folders) {
        for (const sample::ImageEntry& image : folder.images) {
            if (image.label.empty() || !image.text.empty() || !image.cut.empty() || !image.cells.empty() ||
                image.clue || ownDrawing.count(image.kind))
                continue;
            const sample::Size size = image.size ? *image.size : sample::DefaultSize(image.kind, image.label);
            if (size.w < 32 || size.h < 24) continue;
            ++labels;
            const sample::LabelPlace place = sample::PlaceLabel(image.kind, image.label, size);
            EXPECT_TRUE(sample::LabelFits(image.kind, image.label, size))
                << folder.path << "/" << image.name << ": \"" << image.label << "\" drawn as \"" << place.text
                << "\" at " << place.box.x << "," << place.box.y << " on " << size.w << "x" << size.h;
        }
        for (const sample::ItemEntry& item : folder.items) {
            if (item.label.empty()) continue;
            ++labels;
            EXPECT_TRUE(sample::LabelFits("item", item.label, sample::DefaultSize("item", item.label)))
                << folder.path << " item " << item.name << ": \"" << item.label << "\"";
        }
    }
    EXPECT_GT(labels, 100);
}

// Every sentence a scene or peep view can show (the words of its banners and cards) names only what that scene draws:
// a word that names a thing is a label on one of its pictures or sectors, on an item of its chapter (the panel shows
// them), an effect it shows by that name (steam), or a part of the game window every scene has; a piece is drawn
// where the scene has picture pieces. The words that name no thing are listed, and a word naming something by
// another name says which label it means.
TEST_F(SampleGeneratorTest, EverySentenceASceneShowsNamesOnlyWhatTheSceneDraws) {
    static const std::set<std::string> kNamesNoThing = {
        "a",      "about",  "again",      "all",     "and",       "any",    "are",   "around", "at",      "begins",
        "blows",  "bottom", "brought",    "catch",   "click",     "counts", "does",  "done",   "down",    "empty",
        "fast",   "fill",   "find",       "first",   "fitted",    "five",   "for",   "from",   "glints",  "go",
        "here",   "in",     "into",       "is",      "it",        "its",    "last",  "lies",   "lists",   "look",
        "loose",  "may",    "more",       "needed",  "needs",     "new",    "nine",  "not",    "nothing", "of",
        "on",     "one",    "open",       "opened",  "pick",      "pinned", "press", "pushed", "reach",   "right",
        "s",      "shut",   "shuts",      "small",   "something", "soon",   "stays", "take",   "that",    "the",
        "then",   "there",  "they",       "thing",   "three",     "to",     "try",   "up",     "waits",   "want",
        "wanted", "wants",  "went",       "what",    "while",     "work",   "would", "yet",    "you",     "chapter",
        "locked", "diving", "found",      "already", "comes",     "later",  "taken", "once",   "out",     "beside",
        "by",     "itself", "themselves", "them",    "do",        "now",    "turn",  "turns",  "swings",  "blinks",
        "top",    "full",   "shows",      "use",     "where",     "goes",   "left",  "lit"};
    // Another word for what a label names.
    static const std::map<std::string, std::string> kSynonyms = {{"jigsaw", "piece"}, {"machine", "bubbles"}};
    // The game window's own parts, drawn over every scene.
    static const std::set<std::string> kWindowParts = {"panel", "list", "meter", "hint", "flyer", "button"};

    sample::Strings strings;
    std::vector<sample::Folder> folders;
    ASSERT_NO_FATAL_FAILURE(ReadWordsAndManifests(&strings, &folders));
    std::map<char, std::set<std::string>> chapterItems = ChapterItemWords(folders);
    int sentences = 0;
    for (const sample::Folder& folder : folders) {
        const std::string scene = folder.SceneName();
        if (!IsSceneOrPeepView(scene)) continue;
        std::set<std::string> drawn(kWindowParts.begin(), kWindowParts.end());
        drawn.insert(chapterItems[scene[0]].begin(), chapterItems[scene[0]].end());
        for (const sample::ImageEntry& image : folder.images) {
            for (const std::string& word : Words(image.label)) drawn.insert(word);
            if (image.kind == "piece") drawn.insert("piece");
        }
        for (const sample::SectorEntry& sector : folder.sectors)
            for (const std::string& word : Words(sector.label)) drawn.insert(word);
        for (const sample::FxEntry& effect : folder.effects) drawn.insert(effect.name);
        const auto isDrawn = [&drawn](std::string word) {
            const auto synonym = kSynonyms.find(word);
            if (synonym != kSynonyms.end()) word = synonym->second;
            if (drawn.count(word)) return true;
            for (const std::size_t cut : {1u, 2u}) {
                if (word.size() > cut + 2 && word.compare(word.size() - cut, cut, cut == 1 ? "s" : "es") == 0 &&
                    drawn.count(word.substr(0, word.size() - cut)))
                    return true;
            }
            return false;
        };
        for (const sample::ImageEntry& image : folder.images) {
            if (image.text.empty()) continue;
            const auto text = strings.find(image.text);
            ASSERT_NE(text, strings.end()) << image.text;
            ++sentences;
            for (const std::string& word : Words(text->second)) {
                if (!kNamesNoThing.count(word) && !isDrawn(word))
                    ADD_FAILURE() << folder.path << "/" << image.name << " (" << image.text << ": \"" << text->second
                                  << "\") names \"" << word << "\", which the scene does not draw";
            }
        }
    }
    EXPECT_GT(sentences, 0);
}

// Words that say a thing wants an item of its chapter ("it wants a key", "needs all three fuses") are said through
// sayWants, never say: once the item is whole in the panel they would send a player looking for what they hold, and
// sayWants then says to take it from the panel and click here instead. Every item a scene names to sayWants has its
// banner "msg_take<item>" in that scene, whose words say to take it from the panel. A scene's logic is its
// logic.lua, or the compiled script of its number.
TEST_F(SampleGeneratorTest, WordsThatAThingWantsAnItemAreSaidThroughSayWantsWithTheirTakeFromThePanelBanners) {
    sample::Strings strings;
    std::vector<sample::Folder> folders;
    ASSERT_NO_FATAL_FAILURE(ReadWordsAndManifests(&strings, &folders));
    std::map<char, std::set<std::string>> chapterItems = ChapterItemWords(folders);
    const std::regex sayWants(R"re(sayWants\(\s*"(\w+)"([^)]*)\))re");
    const std::regex quoted(R"re("(\w+)")re");
    int wanting = 0, takes = 0;
    for (const sample::Folder& folder : folders) {
        const std::string scene = folder.SceneName();
        if (!IsSceneOrPeepView(scene) || scene.size() != 2) continue;
        std::string logic = ReadAll(fs::path(BRASSMOOR_ASSETS) / "levels" / scene / "logic.lua");
        if (logic.empty())
            logic = ReadAll(fs::path(BRASSMOOR_ASSETS) / ".." / "game" / "scripts" / ("script" + scene + ".cpp"));
        ASSERT_FALSE(logic.empty()) << "scene " << scene << " has no logic";
        std::map<std::string, std::string> banners;
        for (const sample::ImageEntry& image : folder.images)
            if (image.kind == "banner" && !image.text.empty()) banners[image.name] = strings[image.text];
        for (const auto& [banner, text] : banners) {
            bool wants = false, namesItem = false;
            for (const std::string& word : Words(text)) {
                wants = wants || word == "want" || word == "wants" || word == "needs";
                const std::string single =
                    word.size() > 3 && word.back() == 's' ? word.substr(0, word.size() - 1) : word;
                namesItem = namesItem || chapterItems[scene[0]].count(word) || chapterItems[scene[0]].count(single);
            }
            if (!wants || !namesItem) continue;
            ++wanting;
            EXPECT_EQ(logic.find("say(\"" + banner + "\""), std::string::npos)
                << folder.path << ": \"" << text << "\" is said without sayWants";
        }
        for (std::sregex_iterator call(logic.begin(), logic.end(), sayWants), end; call != end; ++call) {
            const std::string items = (*call)[2];
            for (std::sregex_iterator item(items.begin(), items.end(), quoted); item != end; ++item) {
                ++takes;
                const std::string take = "msg_take" + (*item)[1].str();
                const auto banner = banners.find(take);
                if (banner == banners.end()) {
                    ADD_FAILURE() << folder.path << " has no banner " << take << " for sayWants";
                    continue;
                }
                const std::vector<std::string> said = Words(banner->second);
                EXPECT_TRUE(std::count(said.begin(), said.end(), "take") &&
                            std::count(said.begin(), said.end(), "panel"))
                    << folder.path << "/" << take << ": \"" << banner->second << "\"";
            }
        }
    }
    EXPECT_GT(wanting, 6);
    EXPECT_GT(takes, 6);
}

// A manifest with a misspelt key stops the generator with the file, the line and the entry, and writes nothing:
// the build fails there.
TEST_F(SampleGeneratorTest, AMisspeltKeyFailsNamingTheFileLineAndEntry) {
    toolfiles::WriteFile((root_ / "content" / "levels" / "bad.lua").string(),
                         "folder \"levels/bad\" {\n"
                         "    back { hue = 30 },\n"
                         "    image { \"pazzle03\", knd = \"piece\" },\n"
                         "}\n");
    const ToolRun result = RunTool({(root_ / "content").string(), Source("templates"), (root_ / "out").string()});
    EXPECT_NE(result.status, 0);
    EXPECT_NE(result.output.find("content/levels/bad.lua:3: image \"pazzle03\": unknown key \"knd\" (did you mean "
                                 "\"kind\"?)"),
              std::string::npos)
        << result.output;
    EXPECT_FALSE(fs::exists(root_ / "out" / "sample.vtp"));
}

// Faults in a manifest, each named with its line and entry; the generator answers with every one of them.
TEST(SampleManifestTest, FaultsAreNamedWithTheirLineAndEntry) {
    const struct {
        const char* manifest;
        const char* message;
    } cases[] = {
        {"folder \"levels/x\" {\n  image { \"a\", kind = \"pice\" },\n}",
         "m.lua:2: image \"a\": kind \"pice\" is none of"},
        {"folder \"levels/x\" {\n  image { \"a\", at = { 1 } },\n}", "m.lua:2: image \"a\": at is not a pair"},
        {"folder \"levels/x\" {\n  image { \"a\", hidden = 1 },\n}",
         "m.lua:2: image \"a\": hidden is not true or false"},
        {"folder \"levels/x\" {\n  imgae { \"a\" },\n}", "m.lua:2: unknown name \"imgae\" (did you mean \"image\"?)"},
        {"folder \"levels/x\" {\n  sector { \"door\" },\n}", "m.lua:2: sector \"door\": a sector name begins with '_'"},
        {"folder \"levels/x\" {\n  anim { \"a\", { layer = \"l\", preset = \"spinn\" } },\n}",
         "m.lua:2: anim \"a\" layer \"l\": preset \"spinn\" is none of"},
        {"folder \"levels/x\" {\n  fx { \"f\", template = \"smoke\", at = { 1, 2 }, colour = 3 },\n}",
         "m.lua:2: fx \"f\": unknown key \"colour\""},
        {"folder \"levels/x\" {\n  ambient { wind = { volum = 1 } },\n}",
         "m.lua:2: ambient section \"wind\": unknown key \"volum\" (did you mean \"volume\"?)"},
        {"folder \"levels/x\" {\n  task { \"t\", items = { { \"gear\" } } },\n}",
         "m.lua:2: task \"t\": an item of items is not { name, count }"},
        {"folder \"levels/x\" {\n  image { \"a b\" },\n}", "m.lua:2: image \"a b\": name may hold only"},
        {"folder \"../x\" {\n}", "m.lua:1: folder \"../x\": the path is not a folder"},
        {"folder \"levels/x\" {\n  image { \"p\", cut = \"w\" },\n}",
         "m.lua:2: image \"p\": a cut picture is placed, sized and has no done twin"},
    };
    for (const auto& c : cases) {
        std::vector<sample::Folder> folders;
        std::vector<std::string> errors;
        EXPECT_FALSE(sample::ReadManifestText(c.manifest, "m.lua", &folders, &errors)) << c.manifest;
        ASSERT_FALSE(errors.empty()) << c.manifest;
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << errors[0];
    }
}

// Faults that only show once the folders are put together.
TEST(SampleManifestTest, FaultsBetweenEntriesAreNamedToo) {
    const struct {
        const char* manifest;
        const char* message;
    } cases[] = {
        {"folder \"levels/x\" {\n  sector { \"_d\", over = \"door\" },\n}",
         "m.lua:2: sector \"_d\": over names no picture of levels/x: door"},
        {"folder \"levels/x\" {\n  anim { \"a\", { layer = \"l\" } },\n  fx { \"f\", template = \"glow\", bind = { "
         "\"a\", \"m\" } },\n}",
         "m.lua:3: fx \"f\": bind names no layer m of an animation a in levels/x"},
        {"folder \"levels/x\" {\n  image { \"a\" },\n  image { \"a\" },\n}",
         "m.lua:3: image \"a\": the folder has a picture a"},
        {"folder \"levels/x\" {\n  image { \"a\", done = true },\n  image { \"adone\" },\n}",
         "m.lua:3: image \"adone\": the folder has a picture adone"},
        {"folder \"levels/x\" {\n  task { \"gear\", items = { { \"gear\", 1 } } },\n}",
         "m.lua:2: task \"gear\": the task gear has the name of an item"},
        {"folder \"qen\" {\n  sector { \"_a\" },\n}", "m.lua:1: folder \"qen\": sectors belong to a scene folder"},
        {"folder \"qen\" {\n  image { \"Box\" },\n  image { \"box\" },\n}",
         "m.lua:3: image \"box\": makes qen/box.png, which m.lua:2: image \"Box\" makes too"},
        {"folder \"levels/x\" {\n  image { \"p\", cut = \"w\", at = { 0, 0 }, size = { 10, 10 } },\n}",
         "m.lua:2: image \"p\": cut names no other picture of levels/x: w"},
        {"folder \"levels/x\" {\n  image { \"w\", kind = \"photo\", at = { 0, 0 }, size = { 20, 20 } },\n"
         "  image { \"p\", cut = \"w\", at = { 15, 0 }, size = { 10, 10 } },\n}",
         "m.lua:3: image \"p\": lies outside w, which it is cut from"},
    };
    const sample::Templates templates = {{"glow", "-- {{NAME}}"}};
    for (const auto& c : cases) {
        std::vector<sample::Folder> folders;
        std::vector<std::string> errors;
        ASSERT_TRUE(sample::ReadManifestText(c.manifest, "m.lua", &folders, &errors)) << errors[0];
        sample::Output out;
        EXPECT_FALSE(sample::Generate(folders, templates, &out, &errors)) << c.manifest;
        ASSERT_FALSE(errors.empty()) << c.manifest;
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << errors[0];
    }
}

// Generates the manifest's folders with the options; fails the test on any fault.
sample::Output Made(const char* manifest, const sample::Options& options = {}) {
    std::vector<sample::Folder> folders;
    std::vector<std::string> errors;
    sample::Output out;
    EXPECT_TRUE(sample::ReadManifestText(manifest, "m.lua", &folders, &errors)) << errors[0];
    EXPECT_TRUE(sample::Generate(folders, {}, &out, &errors, options)) << (errors.empty() ? "" : errors[0]);
    return out;
}

// A player reads words, never internal names: a picture carries its label (or nothing) and the background neither
// the folder's nor the sectors' names; a build asked for names draws them instead, on the same places.
TEST(SampleWordsTest, PicturesCarryTheirLabelsAndOnlyABuildForNamesTheirNames) {
    const char* manifest =
        "folder \"levels/x\" {\n  back { hue = 30 },\n  image { \"pazzle03\", kind = \"piece\", at = { 100, 100 } },\n"
        "  image { \"truba01\", kind = \"item\", at = { 300, 100 }, label = \"pipe\" },\n"
        "  sector { \"_engine\", at = { 500, 300 }, size = { 160, 120 }, label = \"engine\" },\n}";
    const sample::Output plain = Made(manifest);
    sample::Options options;
    options.names = true;
    const sample::Output named = Made(manifest, options);
    const struct {
        const char* file;
        const char* seed;
        const char* label;
        const char* kind;
        sample::Size size;
    } pictures[] = {{"levels/x/pazzle03.png", "levels/x/pazzle03", "", "piece", {72, 72}},
                    {"levels/x/truba01.png", "levels/x/truba01", "pipe", "item", {48, 48}}};
    for (const auto& p : pictures) {
        EXPECT_EQ(plain.files.at(p.file),
                  sample::DrawPicture({p.seed, p.label, p.kind, "", p.size, -1, ""}).canvas.Png())
            << p.file;
        const std::string name = std::string(p.seed).substr(9);
        EXPECT_EQ(named.files.at(p.file), sample::DrawPicture({p.seed, name, p.kind, "", p.size, -1, ""}).canvas.Png())
            << p.file;
    }
    // What the layout keeps clear: the hint meter, the title's box (kept in either build, so that places do not
    // move) and the placed entries.
    const std::vector<sample::Rect> clear = {{930, 0, 94, 140},
                                             sample::BackgroundTitleBox("LEVELS/X"),
                                             {100, 100, 72, 72},
                                             {300, 100, 48, 48},
                                             {500, 300, 160, 120}};
    EXPECT_EQ(plain.files.at("levels/x/back.png"),
              sample::DrawBackground("", 30, {{{500, 300, 160, 120}, "engine"}}, clear).canvas.Png());
    EXPECT_EQ(named.files.at("levels/x/back.png"),
              sample::DrawBackground("LEVELS/X", 30, {{{500, 300, 160, 120}, "_engine"}}, clear).canvas.Png());
}

// A card's words come from the strings table by their label, so a translated table makes translated cards; a label
// the table lacks, or words the pixel font cannot draw, stop the build at the entry.
TEST(SampleWordsTest, CardsTakeTheirWordsFromTheStringsTable) {
    sample::Options options;
    std::string error;
    ASSERT_TRUE(
        sample::ReadStrings("<Row><Cell><Data ss:Type=\"String\">TUTOR_PIECE</Data></Cell><Cell><Data "
                            "ss:Type=\"String\">Pick &apos;em up</Data></Cell></Row>"
                            "<Row><Cell><Data>SIGN</Data></Cell><Cell><Data>50%</Data></Cell></Row>",
                            &options.strings, &error))
        << error;
    EXPECT_EQ(options.strings.at("TUTOR_PIECE"), "Pick 'em up");
    const sample::Output out = Made(
        "folder \"levels/x\" {\n  image { \"t_01\", kind = \"banner\", at = { 10, 10 }, size = { 300, 60 }, "
        "text = \"TUTOR_PIECE\" },\n}",
        options);
    EXPECT_EQ(out.files.at("levels/x/t_01.png"),
              sample::DrawPicture({"levels/x/t_01", "", "banner", "", {300, 60}, -1, "Pick 'em up"}).canvas.Png());

    const struct {
        const char* manifest;
        const char* message;
    } cases[] = {
        {"folder \"levels/x\" {\n  image { \"t\", kind = \"banner\", text = \"NOPE\" },\n}",
         "m.lua:2: image \"t\": the strings table has no text NOPE"},
        {"folder \"levels/x\" {\n  image { \"t\", kind = \"banner\", text = \"SIGN\" },\n}",
         "m.lua:2: image \"t\": the text SIGN holds a sign the pixel font cannot draw"},
        {"folder \"help\" {\n  help { \"11code\", how = \"wheels\" },\n}",
         "m.lua:2: help \"11code\": the strings table has no text HELP_WHEELS"},
        {"folder \"help\" {\n  help { \"11code\", how = \"wheel\" },\n}",
         "m.lua:2: help \"11code\": how \"wheel\" is none of balance, balls"},
    };
    for (const auto& c : cases) {
        std::vector<sample::Folder> folders;
        std::vector<std::string> errors;
        ASSERT_TRUE(sample::ReadManifestText(c.manifest, "m.lua", &folders, &errors)) << errors[0];
        sample::Output failed;
        EXPECT_FALSE(sample::Generate(folders, {}, &failed, &errors, options)) << c.manifest;
        ASSERT_FALSE(errors.empty()) << c.manifest;
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << errors[0];
    }
}

// A clue is drawn in its scene and recorded for the solvers with its puzzle, form and value; a plan marks pictures
// of the puzzle's own set. Faulty clues are named with their line and entry.
TEST(SampleCluesTest, CluesAreRecordedForTheSolversAndFaultyOnesNamed) {
    const sample::Output out = Made(
        "folder \"levels/lock\" {\n  image { \"hole1\", kind = \"badge\", at = { 100, 100 }, size = { 40, 40 } },\n"
        "  image { \"hole2\", kind = \"badge\", at = { 300, 100 }, size = { 40, 40 } },\n}\n"
        "folder \"levels/x\" {\n  back { },\n"
        "  clue { \"code\", puzzle = \"lock\", form = \"wheels\", value = \"713\", at = { 40, 40 } },\n"
        "  clue { \"plan\", puzzle = \"lock\", form = \"marks\", value = \"hole2\", at = { 400, 400 } },\n"
        "  clue { \"goal\", puzzle = \"lock\", form = \"outline\", at = { 600, 100 }, size = { 100, 80 } },\n}");
    for (const char* record : {"clue levels/x/code lock wheels 713\n", "clue levels/x/plan lock marks hole2\n",
                               "clue levels/x/goal lock outline -\n", "picture levels/x/code 40 40 192 104 "}) {
        EXPECT_NE(out.index.find(record), std::string::npos) << record << out.index;
    }
    EXPECT_TRUE(out.files.count("levels/x/code.png"));

    const struct {
        const char* manifest;
        const char* message;
    } cases[] = {
        {"folder \"levels/x\" {\n  clue { \"c\", puzzle = \"lock\", form = \"knobs\", value = \"3152\" },\n}",
         "m.lua:2: clue \"c\": value is up to eight digits of 1 to 4"},
        {"folder \"levels/x\" {\n  clue { \"c\", puzzle = \"lock\", form = \"outline\" },\n}",
         "m.lua:2: clue \"c\": an outline needs its size"},
        {"folder \"levels/x\" {\n  clue { \"c\", puzzle = \"lock\", form = \"dial\", value = \"1\" },\n}",
         "m.lua:2: clue \"c\": form \"dial\" is none of"},
    };
    for (const auto& c : cases) {
        std::vector<sample::Folder> folders;
        std::vector<std::string> errors;
        EXPECT_FALSE(sample::ReadManifestText(c.manifest, "m.lua", &folders, &errors)) << c.manifest;
        ASSERT_FALSE(errors.empty()) << c.manifest;
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << errors[0];
    }
    const struct {
        const char* manifest;
        const char* message;
    } between[] = {
        {"folder \"levels/x\" {\n  clue { \"c\", puzzle = \"lock\", form = \"wheels\", value = \"713\" },\n}",
         "m.lua:2: clue \"c\": there is no puzzle folder levels/lock"},
        {"folder \"levels/lock\" {\n  image { \"hole1\", at = { 1, 1 } },\n}\nfolder \"levels/x\" {\n"
         "  clue { \"c\", puzzle = \"lock\", form = \"marks\", value = \"hole1,hole9\" },\n}",
         "m.lua:5: clue \"c\": lists hole9, which is no placed picture of levels/lock"},
        {"folder \"qen\" {\n  clue { \"c\", puzzle = \"qen\", form = \"order\", value = \"12\" },\n}",
         "m.lua:2: clue \"c\": a clue belongs to a scene folder under levels/"},
    };
    for (const auto& c : between) {
        std::vector<sample::Folder> folders;
        std::vector<std::string> errors;
        ASSERT_TRUE(sample::ReadManifestText(c.manifest, "m.lua", &folders, &errors)) << errors[0];
        sample::Output failed;
        EXPECT_FALSE(sample::Generate(folders, {}, &failed, &errors)) << c.manifest;
        ASSERT_FALSE(errors.empty()) << c.manifest;
        EXPECT_EQ(errors[0].rfind(c.message, 0), 0u) << errors[0];
    }
}

}  // namespace
