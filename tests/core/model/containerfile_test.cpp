/*
 * Checks how model containers are loaded, searched and cached. The fixture writes small .p3d
 * files, starts the file layer and an asset manager, and the tests then ask for containers by file
 * name or for elements by references such as "models/man.p3d<run>". ListedFile stands in where a
 * test needs meshes, models or a count of loads. Many checks compare pointers, because the same
 * object has to come back by each route.
 */
#include "core/model/containerfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/model/p3dfile.h"
#include "core/model/skeletalanimation.h"
#include "core/render/renderer.h"
#include "proto/p3d.pb.h"
#include "tests/core/file/filetestsupport.h"

namespace TS50::testing {
namespace {

// No vertices or indices: the tests only look at the name and at which object is returned.
TMeshPtr EmptyMesh(const char* name) {
    return std::make_shared<TMeshImpl>(name, std::vector<TVertex3d>(), std::vector<std::uint16_t>(), kPrimTriangleList);
}

TModelPtr EmptyModel(const char* name) {
    return std::make_shared<TSkinnedModel>(name, nullptr, TModel::TMeshDataList(), TMat4());
}

class StubAnimation : public TAnimation {
public:
    using TAnimation::TAnimation;
    float GetDuration() override { return 1.0f; }
};

// A container whose load fills its lists with what it was given and registers them, as the Collada reader
// does; counts its loads.
class ListedFile : public TContainerFileImpl {
public:
    using TContainerFileImpl::TContainerFileImpl;

    // The lists are filled before RegisterElements(), so that there is something to register. The
    // counter goes up on each call, which lets a test prove that a second lookup does not load
    // again.
    bool Process() override {
        ++loads;
        for (const TCameraPtr& camera : cameras) mCameras.PushBack(camera);
        for (const TMeshPtr& mesh : meshes) mMeshes.PushBack(mesh);
        for (const TModelPtr& model : models) mModels.PushBack(model);
        for (const TAnimationPtr& animation : animations) mAnimations.PushBack(animation);
        RegisterElements();
        return true;
    }

    // Set by the test before the first load. They keep the originals, so that later lookups can be
    // compared with them.
    std::vector<TCameraPtr> cameras;
    std::vector<TMeshPtr> meshes;
    std::vector<TModelPtr> models;
    std::vector<TAnimationPtr> animations;
    int loads = 0;
};

std::string CameraFile(const std::vector<std::string>& names) {
    TsProtoBuf::P3dFile file;
    for (const std::string& name : names) file.add_cameras()->set_name(name);
    return file.SerializeAsString();
}

// Animations "walk" (a channel for "hip") and "run", and a camera also called "walk".
std::string AnimationFile() {
    TsProtoBuf::P3dFile file;
    for (const char* name : {"walk", "run"}) {
        TsProtoBuf::SkeletalAnimation* animation = file.add_animations();
        animation->set_name(name);
        animation->set_duration(1.0f);
    }
    // Only "walk" gets a channel; "run" has a name and a duration and nothing else.
    file.mutable_animations(0)->add_channels()->set_bone("hip");
    file.add_cameras()->set_name("walk");
    return file.SerializeAsString();
}

// The logged text is the part in brackets that follows "is not a model file" in the log line.
struct BadFileCase {
    const char* label;
    std::string bytes;
    const char* logged;
};

std::vector<BadFileCase> BadFiles() {
    const std::string good = CameraFile({"overview", "door"});
    // A camera without its required name. SerializePartialAsString writes it as it is, whereas
    // SerializeAsString insists on required fields.
    TsProtoBuf::P3dFile nameless;
    nameless.add_cameras();
    return {
        {"truncated", good.substr(0, good.size() - 3), "(corrupt or truncated)"},
        {"garbage", std::string("\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff\xff", 11), "(corrupt or truncated)"},
        {"length past the end", std::string("\x12\x7f\x0a\x01x", 5), "(corrupt or truncated)"},
        {"required field missing", nameless.SerializePartialAsString(), "(a required field is missing)"},
    };
}

// The index ties a file written in SetUp to its entry in BadFiles(), so both users have to go
// through that list in the same order.
std::string BadFileName(std::size_t index) { return "models/bad" + std::to_string(index) + ".p3d"; }

class ContainerFileTest : public file_test::FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        // The file layer sees the files that exist when it starts.
        Write("assets/models/piece.p3d", CameraFile({"overview", "door"}));
        // Zero bytes, which protobuf reads as a valid message with no fields.
        Write("assets/models/empty.p3d", "");
        Write("assets/models/man.p3d", AnimationFile());
        Write("assets/notes.txt", "text");
        const std::vector<BadFileCase> bad = BadFiles();
        for (std::size_t i = 0; i < bad.size(); ++i) Write("assets/" + BadFileName(i), bad[i].bytes);
        // The manager is made once the file system is up, and its factories are registered before
        // a test loads its first container.
        InitFileSystem();
        manager = std::make_unique<TAssetManager>();
        TP3dFile::RegisterFactories(*manager);
    }
    void TearDown() override {
        // Undoes SetUp in reverse: the manager and the assets it holds go before the file layer.
        manager.reset();
        FileLayerTest::TearDown();
    }

    // A listed file cached as a model container would be, with a mesh and a model both named Body.
    std::shared_ptr<ListedFile> BodyFile() {
        auto file = std::make_shared<ListedFile>("models/body.dae");
        file->cameras = {TCamera::Create("view")};
        file->meshes = {EmptyMesh("Body")};
        file->models = {EmptyModel("Body"), EmptyModel("Figure")};
        file->animations = {std::make_shared<StubAnimation>("wave")};
        // Added without being loaded. Its lists stay empty until a getter or lookup calls
        // Process(), so a test can watch that first load happen.
        manager->AddAsset("models/body.dae", file, false);
        return file;
    }

    std::unique_ptr<TAssetManager> manager;
};

TEST_F(ContainerFileTest, LoadingTheSameFileAgainGivesTheSameContainer) {
    TContainerFilePtr first = TContainerFile::Load("models/piece.p3d", true);
    ASSERT_TRUE(first);
    EXPECT_STREQ(first->GetClassName(), "TP3dFile");
    EXPECT_EQ(first->GetLoadState(), kAssetLoaded);
    // Compares pointers: the second call must return the cached container and not an equal copy.
    EXPECT_EQ(TContainerFile::Load("models/piece.p3d", true), first);
    for (auto id : {TP3dFile::ClassId(), TContainerFileImpl::ClassId(), TContainerFile::ClassId(), TAsset::ClassId()})
        EXPECT_TRUE(first->IsKindOf(id));
}

TEST_F(ContainerFileTest, ANameThatIsNoModelFileGivesNoContainer) {
    // No container at all, even though notes.txt exists. A missing .p3d file is different: it
    // gives a container in the failed state.
    EXPECT_FALSE(TContainerFile::Load("notes.txt", true));
    EXPECT_FALSE(TContainerFile::Load("models/none", true));
}

TEST_F(ContainerFileTest, CamerasAreFoundByNameButNotCached) {
    TContainerFilePtr file = TContainerFile::Load("models/piece.p3d", false);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetCameras().Size(), 2u) << "a getter loads the container first";
    TCameraPtr door = file->FindCamera("door");
    ASSERT_TRUE(door);
    EXPECT_EQ(door->GetName(), "door");
    EXPECT_EQ(file->FindAny("door"), door);
    EXPECT_FALSE(file->FindCamera("Door")) << "names compare case-sensitively";
    // Cameras are left out of the manager's cache, so the base name finds nothing, while the full
    // reference below still reaches the camera through its container.
    EXPECT_FALSE(manager->FindAsset("models/piece<door>"));
    EXPECT_EQ(manager->LoadAsset("models/piece.p3d<door>", true, false), door);
}

TEST_F(ContainerFileTest, ElementsAreRegisteredUnderTheBaseName) {
    std::shared_ptr<ListedFile> file = BodyFile();
    // Proves that the lookup on the next line is what triggers the load.
    ASSERT_EQ(file->GetLoadState(), kAssetNotLoaded);
    TModelPtr figure = file->FindModel("Figure");
    ASSERT_TRUE(figure) << "a lookup loads the container first";
    EXPECT_EQ(file->loads, 1);

    // The key drops ".dae" from the file name and adds the element in angle brackets.
    EXPECT_EQ(manager->FindAsset("models/body<view>"), file->cameras[0]);
    EXPECT_EQ(manager->FindAsset("models/body<Figure>"), figure);
    EXPECT_EQ(manager->FindAsset("models/body<wave>"), file->animations[0]);
    // Models register after meshes, so the cache ends with the model while FindAny prefers the mesh.
    EXPECT_EQ(manager->FindAsset("models/body<Body>"), file->models[0]);
    EXPECT_EQ(file->FindAny("Body"), file->meshes[0]);
    // Takes the name with its brackets, where FindAny takes it bare, and gives the same mesh.
    EXPECT_EQ(file->FindAnyElement("<Body>"), file->meshes[0]);
    EXPECT_FALSE(file->FindAny("nothing"));

    file->GetMeshes();
    EXPECT_EQ(file->loads, 1) << "a loaded container is not loaded again";
}

TEST_F(ContainerFileTest, AnAnimationIsReachedThroughItsReference) {
    std::shared_ptr<ListedFile> file = BodyFile();
    EXPECT_EQ(TAnimation::GetFromReference("models/body.dae<wave>", true), file->animations[0]);
}

TEST_F(ContainerFileTest, AnimationsAreConvertedAndCachedUnderTheBaseName) {
    TContainerFilePtr file = TContainerFile::Load("models/man.p3d", true);
    ASSERT_TRUE(file);
    ASSERT_EQ(file->GetAnimations().Size(), 2u);
    TAnimationPtr walk = file->FindAnimation("walk");
    ASSERT_TRUE(walk);
    EXPECT_STREQ(walk->GetClassName(), "TSkeletalAnimation");
    // The file's camera is called "walk" too, but as cameras are not cached it cannot take this
    // key.
    EXPECT_EQ(manager->FindAsset("models/man<walk>"), walk);
    EXPECT_EQ(manager->FindAsset("models/man<run>"), file->FindAnimation("run"));
    EXPECT_EQ(file->FindAny("walk"), file->FindCamera("walk")) << "cameras come first";
}

TEST_F(ContainerFileTest, AProxyAnimationGivesTheAnimationItStandsFor) {
    TAnimationPtr proxy = TAnimation::GetFromReference("models/man.p3d<run>", false);
    ASSERT_TRUE(proxy);
    ASSERT_STREQ(proxy->GetClassName(), "TProxyAnimation");
    // Resolving the proxy must end at the very object the container holds, not at a second copy.
    T3dAnimationPtr real = AsT3dAnimation(proxy);
    EXPECT_NE(real, proxy) << "a proxy is no 3D animation of its own";
    EXPECT_EQ(real, TContainerFile::Load("models/man.p3d", true)->FindAnimation("run"));
}

TEST(ContainerFileNames, BaseNamesDropOptionsSelectorAndModelExtension) {
    // Extensions compare case-sensitively and .obj is not one of those dropped. "a.p3d.dae" loses
    // both of its endings, and an option or a selector goes along with the extension.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a.dae", "a"},       {"a.p3d", "a"},       {"a.obj", "a.obj"}, {"models/x.p3d", "models/x"},
        {"m.p3d?nomip", "m"}, {"m.p3d<Body>", "m"}, {"m.P3D", "m.P3D"}, {"a.p3d.dae", "a"},
    };
    for (const auto& [file, base] : cases) EXPECT_EQ(TContainerFileImpl(file).GetBaseName(), base) << file;
}

TEST(ContainerFileNames, TheElementIsBetweenTheLastAngleBrackets) {
    // A name counts only if a closing bracket follows the last opening one: "a>b<c" has none there
    // and gives an empty string, as does "<>" with nothing between.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"a.p3d<b>", "b"}, {"a.p3d", ""}, {"a<b", ""}, {"a>b<c", ""}, {"a<b><c>", "c"}, {"<>", ""},
    };
    for (const auto& [name, element] : cases) EXPECT_EQ(ExtractSubAssetName(name), element) << name;
}

TEST_F(ContainerFileTest, ABadFileFailsWithALogLineAndEmptyLists) {
    const std::vector<BadFileCase> cases = BadFiles();
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const BadFileCase& c = cases[i];
        const std::string name = BadFileName(i);
        TContainerFilePtr file = TContainerFile::Load(name.c_str(), true);
        // Even a file that cannot be read gives a container; the failure shows in its load state
        // and in the log.
        ASSERT_TRUE(file) << c.label;
        EXPECT_EQ(file->GetLoadState(), kAssetFailed) << c.label;
        EXPECT_TRUE(file_test::LogContains(name + " is not a model file " + c.logged)) << c.label;
        EXPECT_TRUE(file->GetCameras().IsEmpty()) << c.label;
        // In the truncated file the first camera, "overview", is complete before the cut, so this
        // also shows that nothing half read is kept.
        EXPECT_FALSE(file->FindAny("overview")) << c.label;
    }
}

TEST_F(ContainerFileTest, AMissingFileFailsWithALogLine) {
    TContainerFilePtr file = TContainerFile::Load("models/gone.p3d", true);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetLoadState(), kAssetFailed);
    EXPECT_TRUE(file_test::LogContains("TP3dFile::Process: cannot open models/gone.p3d"));
}

TEST_F(ContainerFileTest, AnEmptyFileLoadsWithEmptyLists) {
    TContainerFilePtr file = TContainerFile::Load("models/empty.p3d", true);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetLoadState(), kAssetLoaded);
    EXPECT_TRUE(file->GetCameras().IsEmpty());
    EXPECT_TRUE(file->GetAnimations().IsEmpty());
}

}  // namespace
}  // namespace TS50::testing
