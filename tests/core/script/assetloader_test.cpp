#include "core/script/assetloader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "core/anim/anmfile.h"
#include "core/asset/assetmanager.h"
#include "core/base/settings.h"
#include "core/script/script.h"
#include "tests/core/asset/assettestsupport.h"
#include "tests/core/file/filetestsupport.h"

namespace TS50 {
namespace {

using asset_test::TSlowAsset;
using asset_test::TTextAsset;
using asset_test::WaitForState;
using file_test::LogContains;
using Names = std::vector<std::string>;

// Records what a loader group hands to its atlas.
class FakeAtlas : public TLoaderAtlas {
public:
    void AddImage(const TString& fileName) override { images.push_back(fileName.CStr()); }
    void FinishAdding(bool load) override {
        ++finishCalls;
        forcedLoad = load;
    }
    float GetLoadingProgress() override { return progress.load(); }

    Names images;
    int finishCalls = 0;
    bool forcedLoad = false;
    std::atomic<float> progress{0.0f};
};

// A temporary assets folder, an asset manager whose kinds stand in for the real ones ("txt", "png" and "xml" read
// their file, "slow" waits for its gate, "fail" fails), and an atlas builder that records what it is given.
class AssetLoaderTest : public file_test::FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        ClearSettings();
        SetSetting("assetloaderdelay", "1");
        SetAtlasBuilder([this](const TString& name) {
            auto atlas = std::make_shared<FakeAtlas>();
            atlases.emplace_back(name.CStr(), atlas);
            return atlas;
        });
    }

    void TearDown() override {
        loader.reset();
        for (const auto& asset : slow) asset->gate = true;
        manager.reset();
        slow.clear();
        SetAtlasBuilder(nullptr);
        ClearSettings();
        FileLayerTest::TearDown();
    }

    // A fresh asset manager (and loader) with the test kinds; forgets what earlier ones made.
    void NewManager() {
        loader.reset();
        for (const auto& asset : slow) asset->gate = true;
        manager.reset();
        made.clear();
        atlases.clear();
        manager = std::make_unique<TAssetManager>();
        const TAssetFactory text = [this](const TString& file) {
            made.push_back(file.CStr());
            auto asset = std::make_shared<TTextAsset>(file);
            asset->RequestLoad(false);
            return asset;
        };
        for (const char* extension : {"txt", "png", "xml", "anm"}) manager->RegisterFactory(extension, text);
        manager->RegisterFactory("slow", [this](const TString& file) {
            made.push_back(file.CStr());
            auto asset = std::make_shared<TSlowAsset>(file.CStr(), nullptr);
            asset->gate = false;
            slow.push_back(asset);
            asset->RequestLoad(false);
            return asset;
        });
        manager->RegisterFactory("fail", [this](const TString& file) {
            made.push_back(file.CStr());
            auto asset = std::make_shared<TTextAsset>(TString("no/such/file.txt"));
            asset->RequestLoad(false);
            return asset;
        });
        RegisterScriptCodeFactory(*manager);
        loader = std::make_unique<TAssetLoader>();
    }

    // Runs the loader script's group and starts it; answers the sorted names the asset manager was asked to make.
    Names Collect(const std::string& script, const char* group = "Group") {
        NewManager();
        EXPECT_TRUE(loader->Setup(script.c_str(), group)) << script;
        loader->Start();
        Names names = made;
        std::sort(names.begin(), names.end());
        return names;
    }

    // Polls the progress until it reaches 1 (about five seconds at most); false when it ever went down.
    bool ProgressRisesToOne() {
        float last = 0.0f;
        for (int i = 0; i < 2500; ++i) {
            const float progress = loader->GetProgress();
            if (progress < last || progress > 1.0f) return false;
            last = progress;
            if (progress == 1.0f) return true;
        }
        return false;
    }

    std::unique_ptr<TAssetManager> manager;
    std::unique_ptr<TAssetLoader> loader;
    std::vector<std::shared_ptr<TSlowAsset>> slow;
    std::vector<std::pair<std::string, std::shared_ptr<FakeAtlas>>> atlases;
    Names made;
};

TEST_F(AssetLoaderTest, ProgressRisesToOneWeightedByFileSize) {
    Write("assets/group/a.txt", std::string(100, 'a'));
    Write("assets/group/z.slow", std::string(300, 'z'));
    Write("assets/group/c.fail", std::string(100, 'c'));
    Write("assets/group/readme.doc", std::string(500, 'd'));
    Write("assets/loaders/main.lua", "Group = { 'group/*' }");
    InitFileSystem();
    NewManager();

    ASSERT_TRUE(loader->Setup("loaders/main.lua", "Group"));
    EXPECT_EQ(loader->GetProgress(), 1.0f) << "nothing started yet";
    loader->Start();
    // A name with no asset kind is logged and left out of the progress.
    EXPECT_TRUE(LogContains("TAssetLoader Failed to load group/readme.doc"));
    ASSERT_EQ(slow.size(), 1u);

    const TAssetPtr a = manager->FindAsset("group/a.txt");
    const TAssetPtr c = manager->FindAsset("group/c.fail");
    ASSERT_TRUE(a && c);
    ASSERT_TRUE(WaitForState(*a, kAssetLoaded));
    ASSERT_TRUE(WaitForState(*c, kAssetFailed));
    // A failed load is finished too: 200 of 500 bytes while the slow one (queued last) waits.
    EXPECT_FLOAT_EQ(loader->GetProgress(), 0.4f);

    slow[0]->gate = true;
    EXPECT_TRUE(ProgressRisesToOne());
    EXPECT_EQ(slow[0]->GetLoadState(), kAssetLoaded);
}

TEST_F(AssetLoaderTest, MasksExclusionsNestedListsAndFolderOptions) {
    Write("assets/lv/11/a.txt", "a");
    Write("assets/lv/11/b.txt", "b");
    Write("assets/lv/11/sub/c.txt", "c");
    Write("assets/lv/110.txt", "110");
    Write("assets/lv/12/d.txt", "d");
    Write("assets/odd/it's \"q\".txt", "quoted");
    // An animation description with its sheet and mask; "walk_extra.png" only shares the name's start.
    Write("assets/anim/walk.xml", "<seq name='walk'><img name='walk.png' mask='walk_mask.png'/><framelist/></seq>");
    Write("assets/anim/walk.png", "sheet");
    Write("assets/anim/walk_mask.png", "mask");
    Write("assets/anim/walk_extra.png", "extra");
    Write("assets/anim/notes.xml", "<notes/>");
    Write("assets/anim/notes_de.png", "de");
    TAnmContents run;
    run.imageName = "run.png";
    Write("assets/anim/run.anm", WriteAnmFile(run));
    Write("assets/anim/run.png", "sheet");

    const struct {
        const char* script;
        Names expected;
    } cases[] = {
        {"Group = { 'lv/11/*' }", {"lv/11/a.txt", "lv/11/b.txt", "lv/11/sub/c.txt"}},
        {"Group = { function() Add('lv/11/*') end }", {"lv/11/a.txt", "lv/11/b.txt"}},
        {"Group = { function() AddTree('lv/11/*') ExcludeTree('lv/11/sub/*') end }", {"lv/11/a.txt", "lv/11/b.txt"}},
        {"Group = { 'lv/*', '-lv/11/*' }", {"lv/110.txt", "lv/12/d.txt"}},
        {"Group = { 'lv/11/*', function() Exclude('lv/11/*') end }", {"lv/11/sub/c.txt"}},
        {"Group = { 'lv/11/a.txt', 'LV/12/D.TXT' }", {"lv/11/a.txt", "lv/12/d.txt"}},
        {"Group = { { 'lv/12/*', { 'lv/110.txt' } }, { { 'odd/*' } } }",
         {"lv/110.txt", "lv/12/d.txt", "odd/it's \"q\".txt"}},
        {"Group = { 'nowhere/*', 'lv/11/nothing.txt' }", {}},
        // Options of every matching prefix, however the prefixes sort; set sorted by the asset manager.
        {"SetFlags('lv/', 'slow') SetFlags('lv/10/', 'big') SetFlags('lv/11/', 'alpha') Group = { 'lv/*' }",
         {"lv/11/a.txt?alpha,slow", "lv/11/b.txt?alpha,slow", "lv/11/sub/c.txt?alpha,slow", "lv/110.txt?slow",
          "lv/12/d.txt?slow"}},
        // An excluded name goes whatever options it was added with.
        {"SetFlags('lv/11/', 'alpha') Group = { 'lv/11/*', '-lv/11/a.txt' }",
         {"lv/11/b.txt?alpha", "lv/11/sub/c.txt?alpha"}},
        // A description takes only the pictures it names.
        {"Group = { 'anim/*' }",
         {"anim/notes.xml", "anim/notes_de.png", "anim/run.anm", "anim/walk.xml", "anim/walk_extra.png"}},
    };
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        Write("assets/loaders/case" + std::to_string(i) + ".lua", cases[i].script);
    }
    InitFileSystem();
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        EXPECT_EQ(Collect("loaders/case" + std::to_string(i) + ".lua"), cases[i].expected) << cases[i].script;
    }
}

TEST_F(AssetLoaderTest, AtlasGroupsGoToTheAtlasBuilderAndCountTowardsProgress) {
    Write("assets/ui/a.png", std::string(10, 'a'));
    Write("assets/ui/b.png", std::string(30, 'b'));
    Write("assets/ui/icons/c.png", std::string(20, 'c'));
    Write("assets/lv/d.txt", std::string(40, 'd'));
    Write("assets/loaders/atlas.lua",
          "SetFlags('ui/', 'nomip')\n"
          "Group = { AsAtlas{ name = 'ui', function() Add('ui/*') end, AsAtlas{ name = 'inner', 'ui/icons/*' } },\n"
          "          'lv/*' }\n"
          "Unnamed = { AsAtlas{ 'ui/icons/*' }, AsAtlas{ 'nothing/*' } }\n");
    InitFileSystem();

    NewManager();
    ASSERT_TRUE(loader->Setup("loaders/atlas.lua", "Group"));
    ASSERT_EQ(atlases.size(), 1u) << "an inner group joins the outer one";
    EXPECT_EQ(atlases[0].first, "ui");
    const FakeAtlas& atlas = *atlases[0].second;
    EXPECT_EQ(atlas.images, (Names{"ui/a.png?nomip", "ui/b.png?nomip", "ui/icons/c.png?nomip"}));
    EXPECT_EQ(atlas.finishCalls, 1);
    EXPECT_FALSE(atlas.forcedLoad);

    loader->Start();
    EXPECT_EQ(made, Names{"lv/d.txt"}) << "atlas members are not loaded on their own";
    const TAssetPtr d = manager->FindAsset("lv/d.txt");
    ASSERT_TRUE(d);
    ASSERT_TRUE(WaitForState(*d, kAssetLoaded));
    EXPECT_FLOAT_EQ(loader->GetProgress(), 0.4f);
    atlases[0].second->progress = 0.5f;
    EXPECT_FLOAT_EQ(loader->GetProgress(), 0.7f);
    loader->Start();
    EXPECT_FLOAT_EQ(loader->GetProgress(), 0.7f) << "a second start counts the atlas once";
    atlases[0].second->progress = 1.0f;
    EXPECT_EQ(loader->GetProgress(), 1.0f);

    // An unnamed group hands the empty name on (the atlas names itself); an empty group makes no atlas.
    NewManager();
    ASSERT_TRUE(loader->Setup("loaders/atlas.lua", "Unnamed"));
    ASSERT_EQ(atlases.size(), 1u);
    EXPECT_EQ(atlases[0].first, "");
    EXPECT_EQ(atlases[0].second->images, Names{"ui/icons/c.png?nomip"});

    // Without a builder the members load on their own, and that is logged.
    SetAtlasBuilder(nullptr);
    EXPECT_EQ(Collect("loaders/atlas.lua", "Unnamed"), Names{"ui/icons/c.png?nomip"});
    EXPECT_TRUE(LogContains("TAssetLoader: no atlas for the group"));
}

TEST_F(AssetLoaderTest, CompiledScriptsLoadAsAssetsOfTheGroup) {
    Write("assets/scripts/one.lua", "return 1");
    Write("assets/scripts/broken.lua", "return = 1");
    Write("assets/loaders/scripts.lua", "Group = { 'scripts/*' }");
    InitFileSystem();
    NewManager();
    ASSERT_TRUE(loader->Setup("loaders/scripts.lua", "Group"));
    loader->Start();
    EXPECT_TRUE(AssetCast<TScriptCode>(manager->FindAsset("scripts/one.lua")));
    EXPECT_TRUE(LogContains("TAssetLoader Failed to load scripts/broken.lua"));
    EXPECT_EQ(loader->GetProgress(), 1.0f);
}

TEST_F(AssetLoaderTest, EmptyGroupIsLoggedAndReportsDone) {
    Write("assets/loaders/empty.lua", "Group = { 'nothing/*' }");
    InitFileSystem();
    NewManager();
    ASSERT_TRUE(loader->Setup("loaders/empty.lua", "Group"));
    EXPECT_TRUE(LogContains("TAssetLoader::Setup: group Group of loaders/empty.lua has no files"));
    loader->Start();
    EXPECT_EQ(loader->GetProgress(), 1.0f);
}

TEST_F(AssetLoaderTest, BrokenLoaderScriptsAreLoggedAndRefused) {
    Write("assets/lv/a.txt", "a");
    const struct {
        const char* script;  // null: no such file
        const char* group;
        const char* logged;
    } cases[] = {
        {"Group = { 'lv/*'", "Group", "did not run"},
        {"error('at load time')", "Group", "at load time"},
        {nullptr, "Group", "the loader script loaders/case2.lua did not run"},
        {"Other = {}", "Group", "loaders/case3.lua has no group table Group"},
        {"Group = 'lv/*'", "Group", "loaders/case4.lua has no group table Group"},
        {"Group = { 'lv/*', function() error('inside the group') end }", "Group", "inside the group"},
        {"Group = { 'lv/*', true }", "Group", "group Group of loaders/case6.lua failed"},
        {"Group = {} Group[1] = Group", "Group", "group Group of loaders/case7.lua failed"},
        {"Group = { 'lv/*' }", "Group'); os.exit(1); --", "has no group table Group'); os.exit(1); --"},
    };
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        if (cases[i].script) Write("assets/loaders/case" + std::to_string(i) + ".lua", cases[i].script);
    }
    InitFileSystem();
    for (std::size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        NewManager();
        const std::string name = "loaders/case" + std::to_string(i) + ".lua";
        EXPECT_FALSE(loader->Setup(name.c_str(), cases[i].group)) << i;
        EXPECT_TRUE(LogContains(cases[i].logged)) << i << ": " << cases[i].logged;
        // Whatever was collected before the failure can still be started safely.
        loader->Start();
        EXPECT_GE(loader->GetProgress(), 0.0f);
    }
}

// A caller's script serves run after run as a fresh state would: what a run set in the globals (also one that
// failed, or that its budget stopped) is gone before the next, and each run collects what it does in a state of
// its own.
TEST_F(AssetLoaderTest, SetupInAGivenScriptLeavesItAsAFreshStateForTheNextRun) {
    Write("assets/lv/a.txt", "a");
    Write("assets/lv/b.txt", "b");
    const Names all = {"lv/a.txt", "lv/b.txt"};
    const struct {
        const char* script;
        bool runs;
        Names expected;
    } runs[] = {
        {"Group = { 'lv/*' }", true, all},
        // Fails half-way, having set globals and cleared a base function the support chunk needs.
        {"Group = { 'lv/a.txt' } Leftover = { 'lv/b.txt' } ipairs = nil error('half way')", false, {}},
        {"Group = Leftover or { 'lv/*' }", true, all},
        // Stopped by the instruction budget.
        {"Leftover = { 'lv/b.txt' } while true do end", false, {}},
        {"Group = Leftover or { 'lv/*' }", true, all},
        // A metatable that swallows new globals.
        {"Group = { 'lv/a.txt' } setmetatable(_G, { __newindex = function() end })", true, {"lv/a.txt"}},
        {"Group = Leftover or { 'lv/*' }", true, all},
    };
    for (std::size_t i = 0; i < sizeof(runs) / sizeof(runs[0]); ++i) {
        Write("assets/loaders/run" + std::to_string(i) + ".lua", runs[i].script);
    }
    SetSetting("luainstructions", "100000");
    InitFileSystem();
    TScript script;
    lua_State* L = script.GetLuaState();
    const int top = lua_gettop(L);
    const auto collected = [this] {
        loader->Start();
        Names names = made;
        std::sort(names.begin(), names.end());
        return names;
    };
    for (std::size_t i = 0; i < sizeof(runs) / sizeof(runs[0]); ++i) {
        const std::string name = "loaders/run" + std::to_string(i) + ".lua";
        NewManager();
        EXPECT_EQ(loader->Setup(name.c_str(), "Group"), runs[i].runs) << runs[i].script;
        EXPECT_EQ(collected(), runs[i].expected) << "in a state of its own: " << runs[i].script;
        NewManager();
        EXPECT_EQ(loader->Setup(script, name.c_str(), "Group"), runs[i].runs) << runs[i].script;
        EXPECT_EQ(collected(), runs[i].expected) << "in the given script: " << runs[i].script;
        EXPECT_EQ(lua_gettop(L), top);
    }
    EXPECT_TRUE(LogContains("half way"));
    EXPECT_TRUE(LogContains("loaders/run3.lua ran past its budget of 100000 Lua instructions; it was stopped"));
}

}  // namespace
}  // namespace TS50
