/*
 * Checks the asset manager from name to asset: finding the file, choosing a factory by extension,
 * caching under several names, and loading on request. The cache does not keep assets alive, so a
 * test that expects a hit must hold on to the returned pointer. The fixture writes a small asset
 * tree and counts the text assets its factories make, which tells a cache hit from a new asset. A
 * second fixture adds a map on top of the manager, which holds its assets and looks them up by
 * name and kind.
 */
#include "core/asset/assetmanager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "core/asset/loader.h"
#include "tests/core/asset/assettestsupport.h"
#include "tests/core/file/filetestsupport.h"

namespace TS50 {
namespace {

using asset_test::TModelAsset;
using asset_test::TTextAsset;
using file_test::LogContains;

// Counts the device calls it receives.
class TDeviceAsset : public TAsset {
    TS_DECLARE_CLASS(TDeviceAsset, TAsset)

    void Release() override { ++releases; }
    void Restore() override {
        ++restores;
        // A restore may use the cache: RestoreAll calls it outside the cache lock.
        if (GetAssetManager()) sawCache = GetAssetManager()->FindAsset("dev/a").get() == this;
    }
    int releases = 0;
    int restores = 0;
    // Stays false unless the lookup made inside Restore gave back this very object.
    bool sawCache = false;
};

// Asks the cache for its own name while it is being destroyed.
class TDyingAsset : public TAsset {
    TS_DECLARE_CLASS(TDyingAsset, TAsset)

    explicit TDyingAsset(bool* foundSelf) : mFoundSelf(foundSelf) {}
    // Runs once the last owner has let go. A hit here would mean the cache handed out an object
    // already half destroyed.
    ~TDyingAsset() override { *mFoundSelf = GetAssetManager()->FindAsset("dying").get() != nullptr; }

private:
    // Points at a variable of the test, which must outlive the asset because the destructor writes
    // to it.
    bool* mFoundSelf;
};

class AssetManagerTest : public file_test::FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        Write("assets/docs/readme.txt", "hello");
        Write("assets/docs/UPPER.TXT", "shout");
        Write("assets/pics/tree.png", "png bytes");
        Write("assets/models/ship.p3d", "model");
        // No factory is registered for "mesh", so this file can be found and still have no asset
        // kind.
        Write("assets/models/hull.mesh", "mesh");
        Write("assets/snd/door.txt", "door");
        InitFileSystem();
        manager = std::make_unique<TAssetManager>();
        // Shared by "txt" and "png", so made counts both; "p3d" assets are not counted. It
        // captures the fixture, which outlives the manager because TearDown drops the manager
        // first.
        const TAssetFactory text = [this](const TString& file) {
            ++made;
            return std::make_shared<TTextAsset>(file);
        };
        manager->RegisterFactory("txt", text);
        manager->RegisterFactory("png", text);
        manager->RegisterFactory("p3d", [](const TString& file) { return std::make_shared<TModelAsset>(file); });
    }

    void TearDown() override {
        manager.reset();
        FileLayerTest::TearDown();
    }

    std::unique_ptr<TAssetManager> manager;
    int made = 0;
};

TEST_F(AssetManagerTest, ProbedNameIsCachedUnderItsAliases) {
    // The name has no extension, so probing finds "pics/tree.png" and puts the extension before
    // the option: "pics/tree.png?nomip". The asset then answers to the name as asked for and to
    // the name without its option.
    TAssetPtr tree = manager->LoadAsset("pics/tree?nomip", false, false);
    ASSERT_TRUE(tree);
    EXPECT_STREQ(CheckedCast<TTextAsset>(tree.get())->fileName.CStr(), "pics/tree.png?nomip");
    EXPECT_EQ(manager->FindAsset("pics/tree?nomip"), tree);
    EXPECT_EQ(manager->FindAsset("pics/tree"), tree);
    // The second argument was false, so the asset was made and cached but its content not read.
    EXPECT_EQ(tree->GetLoadState(), kAssetNotLoaded);
    EXPECT_EQ(GetAssetManager(), manager.get());
}

TEST_F(AssetManagerTest, AliasesOfStoredNames) {
    struct Case {
        const char* name;
        // Names under which the stored asset must be found. They shorten step by step: "a/b.png?x"
        // also answers to "a/b.png" without the option and to "a/b" without the extension.
        std::vector<const char*> found;
        std::vector<const char*> notFound;
    };
    const Case cases[] = {
        {"a/b.png?x", {"a/b.png?x", "a/b.png", "a/b"}, {"a"}},
        {"a/c.x[2]?o", {"a/c.x[2]?o", "a/c.x[2]"}, {"a/c"}},  // a name ending in "]" has no alias without extension
        {"lvl.v2/pic", {"lvl.v2/pic"}, {"lvl"}},              // a dot in a folder is not an extension
        {"a/d.png", {"a/d.png", "a/d"}, {}},
    };
    for (const Case& c : cases) {
        // Each case gets a new asset, and the lookups compare with that one, so a leftover from an
        // earlier case cannot pass for it.
        auto asset = std::make_shared<TTextAsset>(TString(c.name));
        manager->AddAsset(c.name, asset, true);
        for (const char* name : c.found) EXPECT_EQ(manager->FindAsset(name), asset) << c.name << " as " << name;
        for (const char* name : c.notFound) EXPECT_FALSE(manager->FindAsset(name)) << c.name << " as " << name;
        manager->AddAsset(c.name, nullptr, true);
    }
}

TEST_F(AssetManagerTest, EqualOptionSetsShareOneEntryInAnyOrder) {
    // Both spellings reduce to "group=0,inmemory": the options are sorted and the repeated
    // "group=0" is dropped. The second call therefore finds the first asset, and made stays at 1.
    TAssetPtr first = manager->LoadAsset("snd/door.txt?inmemory?group=0", false, false);
    TAssetPtr second = manager->LoadAsset("snd/door.txt?group=0,inmemory,group=0", false, false);
    ASSERT_TRUE(first);
    EXPECT_EQ(first, second);
    EXPECT_EQ(made, 1);
    EXPECT_STREQ(CheckedCast<TTextAsset>(first.get())->fileName.CStr(), "snd/door.txt?group=0,inmemory");
    // The first asset is also known by its name without options; a request with another option
    // value must not settle for that alias.
    EXPECT_NE(manager->LoadAsset("snd/door.txt?group=1", false, false), first);
}

TEST_F(AssetManagerTest, SelectorReturnsTheElementOnEveryLookup) {
    // Held to the end of the test, so the container stays alive and the later lookups can be
    // compared with its own mesh.
    TAssetPtr container = manager->LoadAsset("models/ship.p3d", false, false);
    TAssetPtr element = manager->LoadAsset("models/ship.p3d<mesh>", false, false);
    ASSERT_TRUE(element);
    ASSERT_TRUE(container);
    EXPECT_EQ(element, CheckedCast<TModelAsset>(container.get())->mesh);
    EXPECT_EQ(manager->LoadAsset("models/ship.p3d<mesh>", false, false), element);
    EXPECT_EQ(manager->FindAsset("models/ship.p3d<mesh>"), element);

    // The file is found and its container exists, but an unknown selector still gives nothing, not
    // the container.
    EXPECT_FALSE(manager->LoadAsset("models/ship.p3d<sail>", false, false));
    EXPECT_TRUE(LogContains("no element <sail> in models/ship.p3d<sail>"));
}

TEST_F(AssetManagerTest, UpperCaseExtensionFindsItsKind) {
    // The factory was registered as "txt", so the extension "TXT" has to match whatever its case.
    TAssetPtr upper = manager->LoadAsset("docs/UPPER.TXT", true, false);
    ASSERT_TRUE(upper);
    EXPECT_EQ(upper->GetLoadState(), kAssetLoaded);
    EXPECT_EQ(CheckedCast<TTextAsset>(upper.get())->text, "shout");
}

TEST_F(AssetManagerTest, UnresolvedAndUnknownNamesAreLoggedUnlessQuiet) {
    struct Case {
        const char* name;
        bool quiet;
        // For a loud case, text the log must contain; for a quiet one, text it must not. All cases
        // share one log, so the quiet entries use names that no loud case would log, such as
        // "hull.mesh?q" beside "models/hull.mesh".
        const char* logLine;
    };
    const Case cases[] = {
        {"pics/none?x", false, "Failed to find assetName pics/none?x with any standard extension"},
        {"pics/silent", true, "pics/silent"},
        {"models/hull", false, "no asset kind for the extension \"mesh\" of models/hull.mesh"},
        {"models/hull.mesh?q", true, "hull.mesh?q"},
    };
    for (const Case& c : cases) {
        // Two kinds of failure are covered: no file under any extension, and a file whose
        // extension has no factory. "models/hull" gets as far as "models/hull.mesh" before it
        // fails.
        EXPECT_FALSE(manager->LoadAsset(c.name, false, c.quiet)) << c.name;
        EXPECT_EQ(LogContains(c.logLine), !c.quiet) << c.name;
    }
}

TEST_F(AssetManagerTest, NamesFromDataStayInsideTheAssetTree) {
    const std::string diskPath = "::" + root_ + "/assets/docs/readme.txt";
    // The path loads when the engine itself names it, so the refusal below is due to where the
    // name came from and not to a missing file.
    EXPECT_TRUE(manager->LoadAsset(diskPath.c_str(), false, false, TAssetNameSource::kEngine));

    // Covers a disk path, the "user:" prefix, climbing out at the start, climbing out after a
    // folder, an absolute path, and the same climb with backslashes.
    const std::string refused[] = {
        diskPath,     "user:prefs.txt",     "../assets/docs/readme.txt", "docs/../../secret.txt",
        "/etc/hosts", "docs\\..\\..\\x.txt"};
    for (const std::string& name : refused) {
        EXPECT_FALSE(manager->LoadAsset(name.c_str(), false, false, TAssetNameSource::kData)) << name;
        EXPECT_TRUE(LogContains("refused " + name)) << name;
    }
    // Dots and colons after the question mark belong to the options, not to the path, and are
    // allowed.
    EXPECT_TRUE(manager->LoadAsset("docs/readme.txt?a..b,c:d", false, false, TAssetNameSource::kData));
}

TEST_F(AssetManagerTest, ExpiredAssetsAreReloadedAndTheirEntriesPruned) {
    // The returned pointer is a temporary and a weak pointer does not own, so the asset dies at
    // the end of this statement.
    std::weak_ptr<TAsset> weak = manager->LoadAsset("docs/readme.txt?x", false, false);
    EXPECT_TRUE(weak.expired());
    EXPECT_FALSE(manager->FindAsset("docs/readme.txt?x"));
    // The asset was stored under three names. All three entries are gone by now, not just the one
    // that was looked up.
    EXPECT_EQ(manager->GetCacheSize(), 0u);

    TAssetPtr again = manager->LoadAsset("docs/readme.txt?x", false, false);
    EXPECT_TRUE(again);
    EXPECT_EQ(made, 2);
    EXPECT_EQ(manager->GetCacheSize(), 3u);  // the name, without the option, without the extension
}

TEST_F(AssetManagerTest, CacheNeverHandsOutAnAssetBeingDestroyed) {
    // Starts as true, so the test also fails if the destructor never runs.
    bool foundSelf = true;
    auto dying = std::make_shared<TDyingAsset>(&foundSelf);
    manager->AddAsset("dying", dying, false);
    // Drops the last owner; the destructor runs inside this call and looks up its own name.
    dying.reset();
    EXPECT_FALSE(foundSelf);
}

TEST_F(AssetManagerTest, LoadNowLoadsThroughTheLoaderAndRecordsFailure) {
    // Ignores the name it is given and makes an asset for a file that does not exist, so creation
    // succeeds and only the load fails.
    manager->RegisterFactory("bad", [](const TString&) { return std::make_shared<TTextAsset>("no/such/file.txt"); });
    Write("assets/docs/broken.bad", "");
    // The new file was written after SetUp, so the file system is initialised again before the
    // file is asked for.
    InitFileSystem();

    TAssetPtr readme = manager->LoadAsset("docs/readme.txt", false, false);
    ASSERT_TRUE(readme);
    EXPECT_EQ(readme->GetLoadState(), kAssetNotLoaded);
    EXPECT_EQ(manager->LoadAsset("docs/readme.txt", true, false), readme);  // a cached asset is loaded on request
    EXPECT_EQ(readme->GetLoadState(), kAssetLoaded);
    EXPECT_EQ(CheckedCast<TTextAsset>(readme.get())->text, "hello");
    EXPECT_NE(TLoader::GetInstance(), nullptr);

    TAssetPtr broken = manager->LoadAsset("docs/broken.bad", true, false);
    // A failed load still returns the asset; callers must look at its state, not only at the
    // pointer.
    ASSERT_TRUE(broken);
    EXPECT_EQ(broken->GetLoadState(), kAssetFailed);
}

TEST_F(AssetManagerTest, DeviceCallsReachLiveAssets) {
    auto device = std::make_shared<TDeviceAsset>();
    manager->AddAsset("dev/a", device, false);
    // Nobody keeps this asset, so its entry is dead at once. ReleaseAll must pass over it, and the
    // cache size of 1 shows that the entry was dropped.
    manager->AddAsset("dev/gone", std::make_shared<TDeviceAsset>(), false);

    manager->ReleaseAll();
    EXPECT_EQ(device->releases, 1);
    EXPECT_EQ(manager->GetCacheSize(), 1u);
    manager->RestoreAll();
    EXPECT_EQ(device->restores, 1);
    EXPECT_TRUE(device->sawCache);
}

TEST_F(AssetManagerTest, RequestLoadNeedsAnOwner) {
    // Lives on the stack with no shared pointer to it, so a load request has no owner to keep it
    // alive and is refused with a log line.
    TTextAsset unowned("docs/readme.txt");
    // Set beforehand so that a refused request which still changed the state would show.
    unowned.SetLoadState(kAssetLoaded);
    unowned.RequestLoad(true);
    EXPECT_EQ(unowned.GetLoadState(), kAssetLoaded);
    EXPECT_TRUE(LogContains("not held by owner"));
}

// A cast to the asset's own kind or to a base gives the same object; a cast to an unrelated kind,
// or of an empty pointer, gives an empty one.
TEST(AssetCast, ChecksTheKind) {
    TAssetPtr text = std::make_shared<TTextAsset>("a.txt");
    EXPECT_EQ(AssetCast<TTextAsset>(text).get(), text.get());
    EXPECT_EQ(AssetCast<TAsset>(text).get(), text.get());
    EXPECT_FALSE(AssetCast<TModelAsset>(text));
    EXPECT_FALSE(AssetCast<TTextAsset>(TAssetPtr()));
}

class AssetMapTest : public AssetManagerTest {
protected:
    // As a member it is built before SetUp makes the manager and destroyed after TearDown drops
    // it, so neither step may need a manager.
    TAssetMap map;
};

TEST_F(AssetMapTest, StoresLoadsAndCastsByName) {
    // A null asset tells the map to load by name. Names are stored with forward slashes, so an
    // entry added with a backslash is found either way.
    map.AddAsset("docs\\readme.txt", nullptr, false);
    // The list has no count; the null at its end stops the reading.
    const char* const names[] = {"pics/tree", "models/ship.p3d", nullptr};
    map.AddAssets(names);

    EXPECT_TRUE(map.Get<TTextAsset>("docs/readme.txt", kTextureLookup));
    EXPECT_TRUE(map.Get<TTextAsset>("pics\\tree", kTextureLookup));
    EXPECT_TRUE(map.Get<TModelAsset>("models/ship.p3d", kTextureLookup));
    // Another kind under the name: empty, and nothing logged.
    EXPECT_FALSE(map.Get<TModelAsset>("pics/tree", kTextureLookup));
    EXPECT_FALSE(LogContains("not found"));

    auto given = std::make_shared<TTextAsset>("given");
    // An asset passed in is stored as it is, although no file of that name exists.
    map.AddAsset("given\\one", given, false);
    EXPECT_EQ(map.Get<TTextAsset>("given/one", kSoundLookup), given);
}

TEST_F(AssetMapTest, MissingNamesFollowTheAutoLoadSwitch) {
    // Automatic loading is off until switched on, so a name that was never added is only reported,
    // even though the file exists.
    EXPECT_FALSE(map.Get<TTextAsset>("docs/readme.txt", kTextureLookup));
    EXPECT_TRUE(LogContains("Texture asset not found: docs/readme.txt (auto load set to false)"));

    map.SetAutoLoad(true);
    EXPECT_TRUE(map.Get<TTextAsset>("docs/readme.txt", kTextureLookup));
    EXPECT_FALSE(map.Get<TTextAsset>("pics/none", kAnimatedTextureLookup));
    EXPECT_TRUE(LogContains("TAssetMap::AddAsset: Error loading pics/none"));
    EXPECT_TRUE(LogContains("Animated texture asset not found: pics/none (auto load set to true)"));
    EXPECT_FALSE(map.Get<TTextAsset>("snd/none", kSoundLookup));
    // The lookup kind chooses the wording. The sound message has no remark on automatic loading,
    // and the newline checks that the line ends after the name.
    EXPECT_TRUE(LogContains("Sound asset not found: snd/none\n"));
}

TEST_F(AssetMapTest, QuietAddLogsOnlyTheManagerLine) {
    // The quiet flag silences the map's own message but not the manager's, which still reports the
    // missing file.
    map.AddAsset("pics/missing", nullptr, true);
    EXPECT_TRUE(LogContains("Failed to find assetName pics/missing"));
    EXPECT_FALSE(LogContains("Error loading pics/missing"));
}

TEST_F(AssetMapTest, NamesFromDataAreConfinedToTheAssetTree) {
    const std::string diskPath = "::" + root_ + "/assets/docs/readme.txt";
    map.SetNamesFromData(true);
    map.AddAsset(diskPath.c_str(), nullptr, false);
    EXPECT_TRUE(LogContains("refused " + diskPath));
    // The switch applies to names added from then on, and the earlier refusal is not remembered:
    // the same path now loads.
    map.SetNamesFromData(false);
    map.AddAsset(diskPath.c_str(), nullptr, false);
    EXPECT_TRUE(map.Get<TTextAsset>(diskPath.c_str(), kTextureLookup));
}

}  // namespace
}  // namespace TS50
