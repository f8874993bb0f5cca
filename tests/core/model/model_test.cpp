/*
 * Checks models from file to drawing: loading p3d files with their meshes, skins and effects,
 * finding a model by a "file<model>" reference, the proxies that stand in for unloaded ones, and
 * the instances that animate and alter them. The builder functions put together protobuf messages
 * and return their bytes, which the fixture writes to disk before it sets up the file system, a
 * null renderer and the asset manager. The tests then go through the load and create calls like
 * other users of the library. Drawing shows in the vertices of the skin mesh, which Draw rewrites
 * in place.
 */
#include "core/model/model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/base/clock.h"
#include "core/model/containerfile.h"
#include "core/model/modelinstance.h"
#include "core/model/p3dfile.h"
#include "core/model/skeletalanimation.h"
#include "core/model/skeleton.h"
#include "core/model/skinmesh.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "proto/p3d.pb.h"
#include "tests/core/file/filetestsupport.h"
#include "tests/core/model/modeltestsupport.h"
#include "tests/support/nullrendererimpl.h"

namespace TS50::testing {
namespace {

const TMat4 kManTransform = Translation(TVec3(0, 0, 5));

// The flag and the effect are written only when given, so a plain part leaves those fields unset.
// The mesh is a mere name, not checked here, which lets callers refer to meshes the file lacks or
// the loader refuses.
void AddPart(TsProtoBuf::Model& model, const char* mesh, bool flag, const std::shared_ptr<TEffect>& effect) {
    TsProtoBuf::Model_MeshData* part = model.add_mesh_data();
    part->set_mesh(mesh);
    if (flag) part->set_flag(true);
    if (effect) effect->SaveToProtoBuf(*part->mutable_effect());
}

// A square "body", the skin "leg" and three models: "Man" (skeleton, transform, body with a toon effect, leg with a
// 3D effect, and a part naming no mesh), "Loose" (no skeleton) and "Bare" (skeleton, no transform, a part on the
// skin's base mesh). The leg's effect is drawn again by an inking parent.
std::string ManFile() {
    // The skin's influences are pairs of bone and weight for each vertex: vertex 0 hangs half on
    // bone 0 (the hip) and half on bone 1 (the knee), vertex 1 wholly on the hip and vertex 2
    // wholly on the knee. The drawing tests depend on this split.
    TsProtoBuf::P3dFile file;
    *file.add_meshes() = SquareMesh("body");
    *file.add_skins() = LegSkin({{{0, 0.5f}, {1, 0.5f}}, {{0, 1.0f}}, {{1, 1.0f}}});
    TsProtoBuf::Model* man = file.add_models();
    man->set_name("Man");
    LegsSkeleton(*man->mutable_skeleton());
    Mat4ToProto(kManTransform, *man->mutable_transform());
    AddPart(*man, "body", true, TToonShadingEffect::Create());
    // This part stands between two good ones, so leaving it out must also move "leg" up to second
    // place.
    AddPart(*man, "nothing", true, nullptr);
    std::shared_ptr<TEffect> shaded = T3dEffect::Create();
    shaded->SetParent(TInkingEffect::Create());
    AddPart(*man, "leg", false, shaded);
    TsProtoBuf::Model* loose = file.add_models();
    loose->set_name("Loose");
    AddPart(*loose, "body", false, nullptr);
    TsProtoBuf::Model* bare = file.add_models();
    bare->set_name("Bare");
    LegsSkeleton(*bare->mutable_skeleton());
    // "legbase" is the mesh inside the skin, which a part can name although the file does not list
    // it among its meshes.
    AddPart(*bare, "legbase", false, nullptr);
    return file.SerializeAsString();
}

// One good mesh and three refused elements, all used by the model "Man".
std::string BrokenFile() {
    TsProtoBuf::P3dFile file;
    *file.add_meshes() = SquareMesh("body");
    TsProtoBuf::Mesh* badIndex = file.add_meshes();
    *badIndex = SquareMesh("torn");
    // The square has four vertices, 0 to 3, so 9 is out of range; the index's place, 4, turns up
    // in the log line the test looks for.
    badIndex->set_indices(4, 9);
    // Vertex 0 is tied to bone 2, one past the skin's two bones, 0 and 1.
    TsProtoBuf::Skin* badBone = file.add_skins();
    *badBone = LegSkin({{{0, 0.5f}, {2, 0.5f}}, {{0, 1.0f}}, {{1, 1.0f}}});
    TsProtoBuf::Skin* badWeights = file.add_skins();
    *badWeights = LegSkin({{{0, 0.5f}, {1, 0.5f}}, {{0, 1.0f}}, {{1, 1.0f}}});
    // The second bad skin starts as a copy of the same recipe, so it and its base mesh get names
    // of their own; that keeps its log line apart from that of "leg".
    badWeights->set_name("limp");
    badWeights->mutable_mesh()->set_name("limpbase");
    // Vertex 2 had one bone with one weight; the extra weight leaves two weights for one bone.
    badWeights->mutable_vertex_skin_data(2)->add_weights(0.5f);
    TsProtoBuf::Model* man = file.add_models();
    man->set_name("Man");
    LegsSkeleton(*man->mutable_skeleton());
    // The good part comes second, so the loader has to carry on both after a refused part and
    // before further ones.
    for (const char* part : {"torn", "body", "leg", "limp"}) AddPart(*man, part, false, nullptr);
    return file.SerializeAsString();
}

// The knee turned a quarter counter-clockwise about z, in its bind place.
std::shared_ptr<TSkeletalAnimation> Bend() {
    // The negative z of the quaternion is the counter-clockwise turn here: a point at (0, 4, 0),
    // two units above the knee at (0, 2, 0), goes to (-2, 2, 0). With a single key there is
    // nothing to blend, so tests using this need not control the time.
    TAnimationChannel knee;
    knee.bone = "Knee";
    knee.rotations = {TVec4(0, 0, -kHalfRoot2, kHalfRoot2)};
    knee.translations = {TVec3(0, 2, 0)};
    knee.scales = {TVec3(1, 1, 1)};
    return std::make_shared<TSkeletalAnimation>("bend", std::vector<TAnimationChannel>{knee}, 1.0f);
}

// The man of ManFile with an animation "flick" whose two knee keys, the knee turned a quarter and then straight,
// lie 1e-39 s apart: its key rate, 2 / 1e-39, is more than a float holds.
std::string FlickFile() {
    TsProtoBuf::P3dFile file;
    // Parsing the finished bytes again gives a complete file to add to, so the man here matches
    // the one the other tests use.
    EXPECT_TRUE(file.ParseFromString(ManFile()));
    TAnimationChannel knee;
    knee.bone = "Knee";
    // The two keys differ so that the drawn pose tells which was taken: turned puts vertex 2 of
    // the leg at (-2, 2, 0), straight leaves it at (0, 4, 0). The rate comes to 2e39, above the
    // largest float of about 3.4e38, so in float arithmetic it becomes infinite.
    knee.rotations = {TVec4(0, 0, -kHalfRoot2, kHalfRoot2), TVec4(0, 0, 0, 1)};
    knee.translations = {TVec3(0, 2, 0), TVec3(0, 2, 0)};
    knee.scales = {TVec3(1, 1, 1), TVec3(1, 1, 1)};
    TSkeletalAnimation("flick", {knee}, 1e-39f).SaveToProtoBuf(*file.add_animations());
    return file.SerializeAsString();
}

// The man of ManFile with the parents of its hip and knee bones replaced.
std::string TangledFile(std::int32_t hipParent, std::int32_t kneeParent) {
    TsProtoBuf::P3dFile file;
    EXPECT_TRUE(file.ParseFromString(ManFile()));
    // Model 0 is "Man", the first one ManFile adds; the skeleton of "Bare" stays as it was.
    TsProtoBuf::Skeleton* skeleton = file.mutable_models(0)->mutable_skeleton();
    skeleton->mutable_bones(0)->set_parent(hipParent);
    skeleton->mutable_bones(1)->set_parent(kneeParent);
    return file.SerializeAsString();
}

// Gives each test a fresh file tree with the five model files, a renderer that needs no device and
// an empty asset cache.
class ModelFileTest : public file_test::FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        // Files written below "assets/" are addressed without that prefix, as "models/man.p3d".
        Write("assets/models/man.p3d", ManFile());
        Write("assets/models/broken.p3d", BrokenFile());
        Write("assets/models/flick.p3d", FlickFile());
        // A parent of -1 means none. In the first file the hip is a root and the knee is its own
        // parent; in the second the hip is built on the knee and the knee on the hip.
        Write("assets/models/selfish.p3d", TangledFile(-1, 1));
        Write("assets/models/circle.p3d", TangledFile(1, 0));
        InitFileSystem();
        NullRendererImpl::Install();
        manager = std::make_unique<TAssetManager>();
        // The manager starts without knowing the p3d format; the factories registered here let it
        // make the file objects that the tests ask for by name.
        TP3dFile::RegisterFactories(*manager);
    }
    // Undoes SetUp in reverse: the manager lets go of its assets while the renderer and the file
    // layer they were made with still exist.
    void TearDown() override {
        manager.reset();
        TRenderer::DestroyInstance();
        FileLayerTest::TearDown();
    }

    // Copies the linked list into a vector so that tests can count and index the parts. Setting a
    // field of such a copy does not change the model, though the mesh and effect pointers lead to
    // the same objects.
    std::vector<TModel::TModelMeshData> Parts(const TModelPtr& model) {
        std::vector<TModel::TModelMeshData> parts;
        TModel::TMeshDataList& list = model->GetMeshDataList();
        for (auto it = list.Begin(); it != list.End(); ++it) parts.push_back(*it);
        return parts;
    }

    // Held by pointer so that its life can begin after the renderer is installed and end before
    // the renderer is destroyed.
    std::unique_ptr<TAssetManager> manager;
};

TEST_F(ModelFileTest, AFileLoadsWholeIntoModelsWithTheirMeshesSkinAndEffects) {
    TContainerFilePtr file = TContainerFile::Load("models/man.p3d", true);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->GetLoadState(), kAssetLoaded);
    TMeshPtr body = file->FindMesh("body");
    TMeshPtr leg = file->FindMesh("leg");
    ASSERT_TRUE(body && leg);
    EXPECT_EQ(file->GetMeshes().Front(), body) << "plain meshes come before skins";
    EXPECT_STREQ(leg->GetClassName(), "TSkinMesh");
    // The skin counts once, as "leg"; its base mesh is not listed beside it.
    EXPECT_EQ(file->GetMeshes().Size(), 2u);

    ASSERT_EQ(file->GetModels().Size(), 2u) << "the model without a skeleton is left out";
    EXPECT_TRUE(file_test::LogContains("model Loose of models/man.p3d has no skeleton"));
    TModelPtr man = file->FindModel("Man");
    ASSERT_TRUE(man);
    EXPECT_STREQ(man->GetClassName(), "TSkinnedModel");
    EXPECT_TRUE(man->IsKindOf(TModelImpl::ClassId()));
    EXPECT_EQ(man->GetLoadState(), kAssetLoaded);
    EXPECT_EQ(manager->FindAsset("models/man<Man>"), man);
    EXPECT_TRUE(SameMatrix(man->GetTransform(), kManTransform));

    const std::vector<TModel::TModelMeshData> parts = Parts(man);
    // The file names three parts; "nothing" drops out, which puts the leg at index 1.
    ASSERT_EQ(parts.size(), 2u) << "the part naming no mesh is left out";
    EXPECT_EQ(parts[0].mesh, body);
    ASSERT_TRUE(parts[0].effect);
    EXPECT_STREQ(parts[0].effect->GetClassName(), "TToonShadingEffect");
    EXPECT_TRUE(parts[0].flag);
    EXPECT_EQ(parts[1].mesh, leg);
    ASSERT_TRUE(parts[1].effect);
    EXPECT_STREQ(parts[1].effect->GetClassName(), "T3dEffect");
    ASSERT_TRUE(parts[1].effect->GetParent());
    EXPECT_STREQ(parts[1].effect->GetParent()->GetClassName(), "TInkingEffect");
    EXPECT_FALSE(parts[1].flag);
    EXPECT_EQ(parts[1].name, TString("")) << "loaded parts are not attached to bones";

    auto skinned = std::static_pointer_cast<TSkinnedModel>(man);
    ASSERT_TRUE(skinned->GetSkeleton());
    EXPECT_EQ(skinned->GetSkeleton()->GetBones().size(), 2u);

    TModelPtr bare = file->FindModel("Bare");
    ASSERT_TRUE(bare);
    // The rows are cleared by hand, so the expectation does not rest on what a default TMat4
    // holds.
    TMat4 zeros;
    zeros.m[0] = zeros.m[1] = zeros.m[2] = zeros.m[3] = TVec4();
    EXPECT_TRUE(SameMatrix(bare->GetTransform(), zeros)) << "a model without a transform gets all zeros";
    ASSERT_EQ(Parts(bare).size(), 1u);
    // The part shares the very mesh object that the skin deforms from, not a copy of it.
    EXPECT_EQ(Parts(bare)[0].mesh, std::static_pointer_cast<TSkinMesh>(leg)->GetBaseMesh());
}

TEST_F(ModelFileTest, CorruptElementsAreLeftOutWithALogLineAndTheRestLoads) {
    TContainerFilePtr file = TContainerFile::Load("models/broken.p3d", true);
    ASSERT_TRUE(file);
    // Refused elements do not fail the file: it still counts as loaded, and a caller learns of the
    // loss from the log alone.
    EXPECT_EQ(file->GetLoadState(), kAssetLoaded);
    EXPECT_EQ(file->GetMeshes().Size(), 1u);
    EXPECT_TRUE(file->FindMesh("body"));
    EXPECT_TRUE(file_test::LogContains("mesh torn names vertex 9 at index 4 but has only 4 vertices"));
    EXPECT_TRUE(file_test::LogContains("skin leg moves vertex 0 by a bone past its 2 bones"));
    EXPECT_TRUE(file_test::LogContains("skin limp gives vertex 2 no influences, more than 4, or a weight count"));
    TModelPtr man = file->FindModel("Man");
    ASSERT_TRUE(man);
    // The model names four parts, three of them refused elements. Those are dropped just like a
    // part whose mesh was not in the file at all.
    ASSERT_EQ(Parts(man).size(), 1u);
    EXPECT_EQ(Parts(man)[0].mesh->GetName(), TString("body"));
}

TEST_F(ModelFileTest, LoadNamesAModelInsideAFile) {
    TContainerFilePtr file = TContainerFile::Load("models/man.p3d", true);
    ASSERT_TRUE(file);
    EXPECT_EQ(TModel::Load("models/man.p3d<Man>", true), file->FindModel("Man"));
    // The second argument asks for loading at once. With false a proxy may come back, but the file
    // is loaded and held by the variable above, so the real model is returned.
    EXPECT_EQ(TModel::Load("models/man.p3d<Man>", false), file->FindModel("Man")) << "a loaded file needs no proxy";
    // In turn: no model named, the brackets the wrong way round, the closing bracket left out, a
    // model the file lacks and a file that does not exist. With loading at once these give null,
    // whereas an unknown model asked for with false gives a proxy.
    for (const char* name : {"models/man.p3d", "models/man.p3d>Man<", "models/man.p3d<Man", "models/man.p3d<Nobody>",
                             "models/gone.p3d<Man>"})
        EXPECT_FALSE(TModel::Load(name, true)) << name;
}

TEST_F(ModelFileTest, AProxyStandsForAModelOfAFileNotLoadedYet) {
    // Cached but not loaded, as while the loader has not reached it.
    auto file = std::make_shared<TP3dFile>("models/man.p3d");
    manager->AddAsset("models/man.p3d", file, false);
    TModelPtr proxy = TModel::Load("models/man.p3d<Man>", false);
    ASSERT_TRUE(proxy);
    EXPECT_STREQ(proxy->GetClassName(), "TProxyModel");
    // Until it is resolved a proxy goes by the whole reference, not by the model's own name.
    EXPECT_EQ(proxy->GetName(), TString("models/man.p3d<Man>"));
    // This has to stand before the IsKindOf call below: it shows that asking for the class name
    // and the name did not load the file, while the next question does.
    EXPECT_EQ(file->GetLoadState(), kAssetNotLoaded);

    EXPECT_TRUE(proxy->IsKindOf(TSkinnedModel::ClassId())) << "asking resolves the proxy";
    EXPECT_EQ(file->GetLoadState(), kAssetLoaded);
    EXPECT_EQ(proxy->GetLoadState(), kAssetLoaded);
    EXPECT_EQ(proxy->GetRealModel(), file->FindModel("Man"));
    // The addresses are compared because the proxy passes on the real model's list, so a change
    // made through one is seen through the other.
    EXPECT_EQ(&proxy->GetMeshDataList(), &file->FindModel("Man")->GetMeshDataList());
    EXPECT_TRUE(SameMatrix(proxy->GetTransform(), kManTransform));
    EXPECT_TRUE(proxy->FindMeshData("leg"));
}

TEST_F(ModelFileTest, AProxyForAModelTheFileLacksStaysEmpty) {
    auto file = std::make_shared<TP3dFile>("models/man.p3d");
    manager->AddAsset("models/man.p3d", file, false);
    TModelPtr proxy = TModel::Load("models/man.p3d<Nobody>", false);
    ASSERT_TRUE(proxy);
    // Asking for the parts makes the proxy look for its model. The search finds no "Nobody", and
    // from then on the proxy answers with an empty list, a default transform and a failed state.
    EXPECT_TRUE(proxy->GetMeshDataList().IsEmpty());
    EXPECT_EQ(proxy->GetLoadState(), kAssetFailed);
    EXPECT_TRUE(SameMatrix(proxy->GetTransform(), TMat4()));
    EXPECT_EQ(proxy->FindMeshData("leg"), nullptr);
    EXPECT_FALSE(proxy->IsKindOf(TModelImpl::ClassId()));
    TsProtoBuf::Model saved;
    proxy->SaveToProtoBuf(saved);
    // Saving without a model behind the proxy leaves the message untouched, so not even a name is
    // written.
    EXPECT_FALSE(saved.has_name());
    EXPECT_FALSE(proxy->Process());
    EXPECT_TRUE(file_test::LogContains("TProxyModel::Process : TProxyModels should never try to load."));
}

TEST_F(ModelFileTest, PartsAreFoundByTheirMeshNameOnly) {
    TModelPtr man = TModel::Load("models/man.p3d<Man>", true);
    ASSERT_TRUE(man);
    TModel::TModelMeshData* leg = man->FindMeshData("leg");
    ASSERT_TRUE(leg);
    EXPECT_EQ(leg->mesh->GetName(), TString("leg"));
    // A part's name field holds the bone it is attached to, not a key: after this change the part
    // can still not be found as "Knee".
    leg->name = "Knee";
    EXPECT_EQ(man->FindMeshData("Knee"), nullptr);
    EXPECT_EQ(man->FindMeshData("nothing"), nullptr);
    // The model has two parts, so 0 and 1 are real places and 7 is past the end; the answer is the
    // default matrix for all three.
    for (unsigned index : {0u, 1u, 7u})
        EXPECT_TRUE(SameMatrix(man->GetIndexedMatrix(index, TVtLinkList<T3dAnimationInstancePtr>()), TMat4()));
}

TEST_F(ModelFileTest, DrawingASkinnedModelSkinsItsSkinWithThePosedSkeleton) {
    TModelPtr man = TModel::Load("models/man.p3d<Man>", true);
    ASSERT_TRUE(man);
    // The cast is unchecked and holds because the file stores "leg" as a skin. The mesh is shared,
    // so this pointer sees the vertices that Draw writes.
    auto leg = std::static_pointer_cast<TSkinMesh>(man->FindMeshData("leg")->mesh);
    TVtLinkList<T3dAnimationInstancePtr> instances;
    instances.PushBack(std::make_shared<T3dAnimationInstance>(Bend(), kLoopWrap, 0.0f, 1.0f, nullptr));

    man->Draw(man->GetMeshDataList(), instances, man->GetTransform());
    // The hip leaves vertex 0 at (1, 2, 0) and the knee's quarter turn about (0, 2, 0) takes it to
    // (0, 3, 0); half of each gives (0.5, 2.5, 0). The z of 0 shows that the model's transform,
    // five units along z, is not worked into the vertices.
    ExpectNear(leg->GetNormalVertices()[0].position, TVec3(0.5f, 2.5f, 0), "half on each bone");
    ExpectNear(leg->GetNormalVertices()[2].position, TVec3(-2, 2, 0), "on the turned knee");

    // Drawing again without animations has to start from the base mesh. Were the last result
    // skinned further, vertex 2 would stay near (-2, 2, 0) and not return to (0, 4, 0).
    man->Draw(man->GetMeshDataList(), TVtLinkList<T3dAnimationInstancePtr>(), man->GetTransform());
    ExpectNear(leg->GetNormalVertices()[2].position, TVec3(0, 4, 0), "without animations the bind pose");
}

TEST_F(ModelFileTest, SavingAModelWritesItsSkeletonPartsAndTransform) {
    TModelPtr man = TModel::Load("models/man.p3d<Man>", true);
    ASSERT_TRUE(man);
    TsProtoBuf::Model saved;
    man->SaveToProtoBuf(saved);
    EXPECT_EQ(saved.name(), "Man");
    ASSERT_TRUE(saved.has_skeleton());
    EXPECT_EQ(saved.skeleton().bones_size(), 2);
    EXPECT_TRUE(SameMatrix(Mat4FromProto(saved.transform()), kManTransform));
    // The part without a mesh was dropped on loading, so a saved model holds two parts and not the
    // three of the original file.
    ASSERT_EQ(saved.mesh_data_size(), 2);
    EXPECT_EQ(saved.mesh_data(0).mesh(), "body");
    EXPECT_TRUE(saved.mesh_data(0).flag());
    EXPECT_TRUE(saved.mesh_data(0).has_effect());
    EXPECT_TRUE(saved.mesh_data(1).has_bone()) << "the attachment is written also when empty";
    // Protobuf reports a message as initialized once its required fields are set, including those
    // of nested messages.
    EXPECT_TRUE(saved.IsInitialized());
}

using ModelInstanceTest = ModelFileTest;

// The effect must be a T3dEffect, as the cast is not checked. The material comes back by value, so
// a change has to be stored again with SetMaterial.
TMaterial Material(const std::shared_ptr<TEffect>& effect) {
    return std::static_pointer_cast<T3dEffect>(effect)->GetMaterial();
}

TEST_F(ModelInstanceTest, AnInstanceCopiesThePartsWithPrivateEffectChains) {
    // The file stays loaded while it is held; the cache alone would let it go between the calls.
    TContainerFilePtr file = TContainerFile::Load("models/man.p3d", true);
    TModelInstancePtr first = TModelInstance::Create("models/man.p3d<Man>", true);
    TModelInstancePtr second = TModelInstance::Create("models/man.p3d<Man>", true);
    TModelPtr man = TModel::Load("models/man.p3d<Man>", true);
    ASSERT_TRUE(first && second && man);
    EXPECT_EQ(first->GetModelName(), TString("Man"));
    EXPECT_TRUE(SameMatrix(first->GetTransform(), kManTransform));
    ASSERT_EQ(first->GetMeshDataList().Size(), 2u);

    TModel::TModelMeshData* mine = first->FindMeshData("leg");
    TModel::TModelMeshData* theirs = second->FindMeshData("leg");
    TModel::TModelMeshData* model = man->FindMeshData("leg");
    ASSERT_TRUE(mine && theirs && model);
    EXPECT_EQ(mine->mesh, model->mesh) << "meshes stay shared";
    ASSERT_TRUE(mine->effect && mine->effect->GetParent());
    // The effect and its parent must both be new objects: with a private effect but a shared
    // parent, a change to the inking would still reach the other instances.
    EXPECT_NE(mine->effect, model->effect);
    EXPECT_NE(mine->effect->GetParent(), model->effect->GetParent());
    EXPECT_STREQ(mine->effect->GetParent()->GetClassName(), "TInkingEffect");
    EXPECT_FALSE(mine->effect->GetParent()->GetParent()) << "the chain keeps its length";

    // Turns one instance red and then looks at the other instance and the model, where a shared
    // effect would show the same red.
    TMaterial red = Material(mine->effect);
    red.diffuse = TColor(1.0f, 0.0f, 0.0f, 1.0f);
    std::static_pointer_cast<T3dEffect>(mine->effect)->SetMaterial(red);
    EXPECT_EQ(Material(mine->effect).diffuse.r, 1.0f);
    EXPECT_NE(Material(theirs->effect).diffuse.r, 1.0f) << "the other instance keeps its colour";
    EXPECT_NE(Material(model->effect).diffuse.r, 1.0f) << "the model keeps its colour";
}

TEST_F(ModelInstanceTest, PartsAreAddedOnceAndRemovedByMeshName) {
    TModelInstancePtr instance = TModelInstance::Create("models/man.p3d<Man>", true);
    ASSERT_TRUE(instance);
    TModelPtr bare = TModel::Load("models/man.p3d<Bare>", true);
    ASSERT_TRUE(bare);
    // A copy of the existing part under another bone name: it is refused all the same, because the
    // mesh decides whether a part is there already.
    TModel::TModelMeshData leg = *instance->FindMeshData("leg");
    leg.name = "Knee";
    EXPECT_FALSE(instance->AddMeshData(leg)) << "a part of that mesh is there already";
    EXPECT_EQ(instance->GetMeshDataList().Size(), 2u);
    // The base mesh is a different mesh from the skin made of it, so this part is accepted and
    // goes to the end of the list, making three.
    EXPECT_TRUE(instance->AddMeshData(bare->GetMeshDataList().Front()));
    EXPECT_EQ(instance->GetMeshDataList().Back().mesh->GetName(), TString("legbase"));
    EXPECT_FALSE(instance->AddMeshData(TModel::TModelMeshData(nullptr)));

    EXPECT_FALSE(instance->RemoveMeshData("Knee")) << "parts go by their mesh's name";
    EXPECT_TRUE(instance->RemoveMeshData("leg"));
    EXPECT_FALSE(instance->FindMeshData("leg"));
    // Three parts less the removed leg. The refused calls before have left the list as it was.
    EXPECT_EQ(instance->GetMeshDataList().Size(), 2u);
    EXPECT_TRUE(TModel::Load("models/man.p3d<Man>", true)->FindMeshData("leg")) << "the model keeps its parts";
    for (unsigned index : {0u, 3u}) EXPECT_TRUE(SameMatrix(instance->GetIndexedMatrix(index), TMat4()));
}

TEST_F(ModelInstanceTest, AnInstanceWithoutAModelHasNoPartsAndDrawsNothing) {
    // The file is cached but not loaded, so the reference to "Nobody" has a file to look in,
    // unlike the one to the missing file.
    auto file = std::make_shared<TP3dFile>("models/man.p3d");
    manager->AddAsset("models/man.p3d", file, false);
    for (const char* reference : {"models/man.p3d", "models/man.p3d<Nobody>", "models/gone.p3d<Man>"}) {
        TModelInstancePtr instance = TModelInstance::Create(reference, false);
        ASSERT_TRUE(instance) << reference;
        EXPECT_TRUE(instance->GetMeshDataList().IsEmpty()) << reference;
        EXPECT_TRUE(SameMatrix(instance->GetTransform(), TMat4())) << reference;
        EXPECT_TRUE(SameMatrix(instance->GetIndexedMatrix(1), TMat4())) << reference;
        // Nothing to compare here: the call just has to return without a model behind the
        // instance.
        instance->Draw();
    }
    EXPECT_EQ(TModelInstance::Create("models/man.p3d", false)->GetModelName(), TString(""));
}

TEST_F(ModelInstanceTest, DrawingAnInstancePosesItsModelWithItsAnimations) {
    TModelInstancePtr instance = TModelInstance::Create("models/man.p3d<Man>", true);
    ASSERT_TRUE(instance);
    auto leg = std::static_pointer_cast<TSkinMesh>(instance->FindMeshData("leg")->mesh);
    // The instance keeps its own list of running animations, and its Draw takes no arguments: it
    // poses the model with that list.
    instance->GetAnimationInstances().PushBack(
        std::make_shared<T3dAnimationInstance>(Bend(), kLoopWrap, 0.0f, 1.0f, nullptr));
    instance->Draw();
    ExpectNear(leg->GetNormalVertices()[2].position, TVec3(-2, 2, 0), "on the turned knee");
}

TEST_F(ModelInstanceTest, AnAnimationOfAVanishingDurationPosesItsFirstKey) {
    TContainerFilePtr file = TContainerFile::Load("models/flick.p3d", true);
    TModelInstancePtr instance = TModelInstance::Create("models/flick.p3d<Man>", true);
    ASSERT_TRUE(instance);
    auto leg = std::static_pointer_cast<TSkinMesh>(instance->FindMeshData("leg")->mesh);
    // Animations are named like models, by the file and the name in angle brackets. A real clock
    // is passed, so the time at which the pose is taken is not fixed by the test.
    std::shared_ptr<T3dAnimationInstance> flick =
        T3dAnimationInstance::Create("models/flick.p3d<flick>", kLoopWrap, 0.0f, 1.0f, MakeClock());
    ASSERT_TRUE(flick->GetAnimation());
    instance->GetAnimationInstances().PushBack(flick);
    instance->Draw();
    // An infinite rate times a zero time is not a number, so a key position worked out that way
    // would spoil the pose; the turned first key has to come out whole.
    ExpectNear(leg->GetNormalVertices()[2].position, TVec3(-2, 2, 0), "on the knee of the first key");
}

// A bone built on itself (or on a later bone) took last frame's matrix as its parent's and compounded it every
// frame until it was not a number. Such a bone now stands as a root.
TEST_F(ModelInstanceTest, ABoneWhoseParentDoesNotComeBeforeItStandsAsARoot) {
    for (const char* model : {"models/selfish.p3d<Man>", "models/circle.p3d<Man>"}) {
        SCOPED_TRACE(model);
        TModelInstancePtr instance = TModelInstance::Create(model, true);
        ASSERT_TRUE(instance);
        // The expected place is the same as for a sound skeleton: the hip adds no movement, so the
        // knee stands at (0, 2, 0) whether it is a root or built on the hip.
        auto leg = std::static_pointer_cast<TSkinMesh>(instance->FindMeshData("leg")->mesh);
        instance->GetAnimationInstances().PushBack(
            std::make_shared<T3dAnimationInstance>(Bend(), kLoopWrap, 0.0f, 1.0f, nullptr));
        // One frame would not be enough, since a matrix carried over from the frame before shows
        // from the second draw on; the vertex has to stay put over four.
        for (int frame = 0; frame < 4; ++frame) {
            instance->Draw();
            ExpectNear(leg->GetNormalVertices()[2].position, TVec3(-2, 2, 0), "on the turned knee");
        }
        EXPECT_TRUE(file_test::LogContains("which does not come before it"));
    }
}

}  // namespace
}  // namespace TS50::testing
