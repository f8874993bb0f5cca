/*
 * Loads small COLLADA documents from disk through TContainerFile and checks what the container
 * holds, which load state it ends in and what is logged. SetUp writes the documents first, then
 * starts the file system, creates the asset manager and registers the TDaeFile factories, so a
 * test body only has to name a path. Good documents are looked up through the container, the
 * manager and a reference string, which must agree on the object. Bad ones must still return a
 * container, in the failed state.
 */
#include "core/model/daefile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/file/xmlcheck.h"
#include "core/model/skeletalanimation.h"
#include "tests/core/file/filetestsupport.h"
#include "tests/core/model/daetestsupport.h"

namespace TS50::testing {
namespace {

const std::string kWalk = "<COLLADA><library_animations>" +
                          MatrixAnimation("hip", "Hip/transform", {0.0f, 1.0f}, {TurnZ(0), TurnZ(90)}) +
                          "</library_animations></COLLADA>";

struct BadDaeCase {
    const char* label;
    std::string text;
    const char* logged;
};

// The position in this list matters: entry i is written as bad<i>.dae, and most expected log lines
// contain that name. Inserting or reordering entries means renumbering those texts.
std::vector<BadDaeCase> BadDocuments() {
    std::string deep;
    // The loop runs one time more than the limit, and the COLLADA element around it adds another
    // level. The tags are never closed, so the expected depth message also shows that nesting is
    // refused before the missing end tags are reported.
    for (int i = 0; i <= kMaxXmlDepth; ++i) deep += "<node>";
    return {
        {"root not COLLADA", "<collada/>", "Collada File models/bad0.dae missing 'COLLADA' element."},
        {"empty", "", "Collada File models/bad1.dae has no root element."},
        {"only a comment", "<!-- nothing -->", "Collada File models/bad2.dae has no root element."},
        {"cut short", "<COLLADA><asset>", "Collada File models/bad3.dae is not well-formed XML"},
        {"too deep", "<COLLADA>" + deep, "elements nested more than 256 deep"},
    };
}

class DaeFileTest : public file_test::FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        Write("assets/models/walk.dae", kWalk);
        // A second, damaged animation next to a good one: the good one is kept, the file ends failed.
        Write("assets/models/limp.dae",
              "<COLLADA><library_animations>" +
                  MatrixAnimation("hip", "Hip/transform", {0.0f, 1.0f}, {TurnZ(0), TurnZ(90)}) +
                  "<animation><source id='s'><technique_common><accessor source='#nothing' count='1'/>"
                  "</technique_common></source></animation></library_animations></COLLADA>");
        const std::vector<BadDaeCase> bad = BadDocuments();
        for (std::size_t i = 0; i < bad.size(); ++i) Write(BadName(i), bad[i].text);
        Write("assets/models/crate.dae",
              "<COLLADA>" + SkinnedGeometry() +
                  "<library_visual_scenes><visual_scene id='Scene'><node id='Crate'><instance_geometry url='#g'/>"
                  "</node></visual_scene></library_visual_scenes><scene><instance_visual_scene url='#Scene'/>"
                  "</scene></COLLADA>");
        Write("assets/models/huge.dae", "<COLLADA/>");
        // The file has to exist before it can be resized. It grows to one byte over the limit, the
        // smallest size that must be refused.
        std::filesystem::resize_file(root_ + "/assets/models/huge.dae", kMaxXmlBytes + 1);
        InitFileSystem();
        // The manager has to exist before the factories can be registered with it, and both must
        // be in place before a test calls Load.
        manager = std::make_unique<TAssetManager>();
        TDaeFile::RegisterFactories(*manager);
    }
    void TearDown() override {
        // Released before the base class tears down the file layer, the reverse of the order in
        // SetUp.
        manager.reset();
        FileLayerTest::TearDown();
    }

    // The name starts with "assets/", as Write needs it. Load takes the path without that folder,
    // so the caller cuts off the first 7 characters.
    static std::string BadName(std::size_t index) { return "assets/models/bad" + std::to_string(index) + ".dae"; }

    std::unique_ptr<TAssetManager> manager;
};

TEST_F(DaeFileTest, AColladaFileLoadsAsAContainerOfItsAnimations) {
    TContainerFilePtr file = TContainerFile::Load("models/walk.dae", true);
    ASSERT_TRUE(file);
    EXPECT_STREQ(file->GetClassName(), "TDaeFile");
    for (auto id : {TDaeFile::ClassId(), TContainerFileImpl::ClassId(), TContainerFile::ClassId(), TAsset::ClassId()})
        EXPECT_TRUE(file->IsKindOf(id));
    EXPECT_EQ(file->GetLoadState(), kAssetLoaded);
    EXPECT_EQ(file->GetFileName(), "models/walk.dae");
    // One sum covers three checks, because sizes cannot be negative: it is 0 only if each list is
    // empty.
    EXPECT_EQ(file->GetMeshes().Size() + file->GetModels().Size() + file->GetCameras().Size(), 0u);

    TAnimationPtr animation = file->FindAnimation("animation");
    ASSERT_TRUE(animation);
    // The cache key drops the .dae extension, while the reference string on the next line keeps
    // it. Both must lead to the same object, not to a second copy.
    EXPECT_EQ(manager->FindAsset("models/walk<animation>"), animation);
    EXPECT_EQ(TAnimation::GetFromReference("models/walk.dae<animation>", true), animation);
    EXPECT_FLOAT_EQ(animation->GetDuration(), 1.0f);
}

TEST_F(DaeFileTest, ADocumentWithAGeometryInASceneLoadsAsAModelOfThatMesh) {
    TContainerFilePtr file = TContainerFile::Load("models/crate.dae", true);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetLoadState(), kAssetLoaded);
    // The mesh goes by the id of its geometry, the model by the id of the visual scene, not by
    // that of the node "Crate".
    const TMeshPtr mesh = file->FindMesh("g");
    const TModelPtr model = file->FindModel("Scene");
    ASSERT_TRUE(mesh && model);
    EXPECT_EQ(manager->FindAsset("models/crate<g>"), mesh);
    EXPECT_EQ(manager->FindAsset("models/crate<Scene>"), model);
    EXPECT_EQ(TModel::Load("models/crate.dae<Scene>", true), model);
    ASSERT_EQ(model->GetMeshDataList().Size(), 1u);
    EXPECT_EQ(model->GetMeshDataList().Front().mesh, mesh);
}

TEST_F(DaeFileTest, ADocumentWithADamagedPartKeepsTheRestAndEndsFailed) {
    TContainerFilePtr file = TContainerFile::Load("models/limp.dae", true);
    ASSERT_TRUE(file);
    // The failed state does not mean an empty container: the animation read from the sound part
    // stays available.
    EXPECT_EQ(file->GetLoadState(), kAssetFailed);
    EXPECT_TRUE(file->FindAnimation("animation"));
    EXPECT_TRUE(file_test::LogContains("the accessor of source s names array 'nothing', which does not exist"));
}

TEST_F(DaeFileTest, ADocumentThatIsNoColladaFailsWithALogLine) {
    const std::vector<BadDaeCase> bad = BadDocuments();
    for (std::size_t i = 0; i < bad.size(); ++i) {
        SCOPED_TRACE(bad[i].label);
        // For index 0 this turns "assets/models/bad0.dae" into "models/bad0.dae", the form that
        // the log lines quote.
        TContainerFilePtr file = TContainerFile::Load(BadName(i).substr(7).c_str(), true);
        ASSERT_TRUE(file);
        EXPECT_EQ(file->GetLoadState(), kAssetFailed);
        EXPECT_EQ(file->GetAnimations().Size(), 0u);
        EXPECT_TRUE(file_test::LogContains(bad[i].logged));
    }
}

TEST_F(DaeFileTest, AFileLargerThanAnyXmlIsRefusedUnread) {
    TContainerFilePtr file = TContainerFile::Load("models/huge.dae", true);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetLoadState(), kAssetFailed);
    // 16777217 is 16 * 1024 * 1024 + 1, so this text also pins the value of kMaxXmlBytes. Matching
    // the refusal message tells the size check apart from a parse failure, which would end in the
    // same state.
    EXPECT_TRUE(file_test::LogContains("Collada File models/huge.dae refused: 16777217 bytes"));
}

}  // namespace
}  // namespace TS50::testing
