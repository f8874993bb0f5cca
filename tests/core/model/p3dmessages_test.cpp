/*
 * Checks the p3d messages for what a reader of model files depends on: values survive a trip
 * through bytes, absent fields give known defaults, and incomplete input is refused. OneOfEach
 * builds one populated file from the small setters above it. The round trip compares that file
 * with its parsed copy, and the required-field test damages a fresh copy for each case. The
 * remaining tests start from empty messages or hand-written bytes, so they don't depend on
 * OneOfEach.
 */
#include <gtest/gtest.h>

#include <string>

#include "proto/p3d.pb.h"

namespace TS50::testing {
namespace {

void SetVec3(TsProtoBuf::Vec3* v, float x, float y, float z) {
    v->set_x(x);
    v->set_y(y);
    v->set_z(z);
}

void SetQuat(TsProtoBuf::Quat* q, float x, float y, float z, float w) {
    TsProtoBuf::Vec4* v = q->mutable_value();
    v->set_x(x);
    v->set_y(y);
    v->set_z(z);
    v->set_w(w);
}

// Each comparison gives 1 on the diagonal and 0 elsewhere. The zeros are set explicitly too,
// because a required field counts as missing until it is set, whatever its default.
void SetIdentity(TsProtoBuf::Mat4* m) {
    TsProtoBuf::Vec4* rows[] = {m->mutable_row0(), m->mutable_row1(), m->mutable_row2(), m->mutable_row3()};
    for (int r = 0; r < 4; ++r) {
        rows[r]->set_x(r == 0);
        rows[r]->set_y(r == 1);
        rows[r]->set_z(r == 2);
        rows[r]->set_w(r == 3);
    }
}

// One element of every group, each with its required fields.
TsProtoBuf::P3dFile OneOfEach() {
    TsProtoBuf::P3dFile file;
    TsProtoBuf::SkeletalAnimation* animation = file.add_animations();
    animation->set_name("walk");
    animation->set_duration(2.0f);
    TsProtoBuf::SkeletalAnimation::AnimationChannel* channel = animation->add_channels();
    channel->set_bone("hip");
    SetQuat(channel->add_rotations(), 0, 0, 0, 1);
    SetVec3(channel->add_translations(), 1, 2, 3);
    SetVec3(channel->add_scales(), 1, 1, 1);

    TsProtoBuf::Camera* camera = file.add_cameras();
    camera->set_name("overview");
    SetIdentity(camera->mutable_matrix());

    TsProtoBuf::Mesh* mesh = file.add_meshes();
    mesh->set_name("Body");
    SetVec3(mesh->add_vertices()->mutable_position(), 0, 1, 0);
    // 70000 is above 65535, so an index cut down to 16 bits would show up in the round trip.
    for (unsigned index : {0u, 1u, 70000u}) mesh->add_indices(index);
    // Both enum values differ from their defaults, so a field lost on the way would change the
    // result.
    mesh->set_vertex_type(TsProtoBuf::Mesh::VERTEX_COLOR);
    mesh->set_primitive_type(TsProtoBuf::Mesh::LINE_STRIP);

    TsProtoBuf::Skin* skin = file.add_skins();
    skin->set_name("Cloak");
    skin->mutable_mesh()->set_name("Cloak");
    skin->add_bones("hip");
    SetIdentity(skin->add_inverse_bind_matrices());
    TsProtoBuf::Skin::VertexSkinData* influence = skin->add_vertex_skin_data();
    influence->add_bone_indices(0);
    influence->add_weights(1.0f);

    TsProtoBuf::Model* model = file.add_models();
    model->set_name("Figure");
    model->add_mesh_data()->set_mesh("Body");
    TsProtoBuf::Skeleton* skeleton = model->mutable_skeleton();
    skeleton->set_name("rig");
    TsProtoBuf::Skeleton::Bone* bone = skeleton->add_bones();
    bone->set_name("Hip");
    bone->set_id("hip");
    // Left unset, the parent would read as 0, which is also the index of the first bone.
    bone->set_parent(-1);
    SetQuat(bone->mutable_rotation(), 0, 0, 0, 1);
    return file;
}

TEST(P3dMessages, AFileRoundTripsThroughItsBytes) {
    const TsProtoBuf::P3dFile written = OneOfEach();
    ASSERT_TRUE(written.IsInitialized());
    TsProtoBuf::P3dFile read;
    ASSERT_TRUE(read.ParseFromString(written.SerializeAsString()));
    // Equal bytes cover every field at once. The lines below check single values as well, since
    // bytes alone don't show that the getters return what was set.
    EXPECT_EQ(read.SerializeAsString(), written.SerializeAsString());
    EXPECT_EQ(read.meshes(0).indices(2), 70000u);
    EXPECT_EQ(read.meshes(0).primitive_type(), TsProtoBuf::Mesh::LINE_STRIP);
    EXPECT_EQ(read.models(0).skeleton().bones(0).parent(), -1);
    EXPECT_FLOAT_EQ(read.animations(0).channels(0).translations(0).z(), 3.0f);
}

TEST(P3dMessages, AnEmptyInputIsAnEmptyFile) {
    TsProtoBuf::P3dFile file;
    ASSERT_TRUE(file.ParseFromString(""));
    EXPECT_EQ(
        file.animations_size() + file.cameras_size() + file.meshes_size() + file.skins_size() + file.models_size(), 0);
}

TEST(P3dMessages, AbsentFieldsGiveTheirDefaults) {
    TsProtoBuf::Skeleton::Bone bone;
    EXPECT_EQ(bone.parent(), 0) << "a root must carry -1 explicitly";
    TsProtoBuf::Mesh mesh;
    EXPECT_EQ(mesh.vertex_type(), TsProtoBuf::Mesh::VERTEX_NORMAL);
    EXPECT_EQ(mesh.primitive_type(), TsProtoBuf::Mesh::TRIANGLE_LIST);
    TsProtoBuf::Model model;
    EXPECT_FALSE(model.has_transform());
    // The getter of an absent message still answers, but with all zeros and not the identity, so a
    // reader has to ask has_transform() first.
    EXPECT_EQ(model.transform().row0().x(), 0.0f);
}

TEST(P3dMessages, AnEnumOutOfRangeReadsAsAbsent) {
    // Mesh "m" with vertex_type 9 and primitive_type 7, inside P3dFile.meshes.
    const std::string mesh = std::string("\x0a\x01m\x18\x09\x28\x07", 7);
    // The length prefix can be one plain byte because the mesh is 7 bytes long; from 128 on it
    // would need a longer varint.
    const std::string bytes = std::string("\x1a", 1) + static_cast<char>(mesh.size()) + mesh;
    TsProtoBuf::P3dFile file;
    ASSERT_TRUE(file.ParseFromString(bytes));
    ASSERT_EQ(file.meshes_size(), 1);
    // An unknown enum number doesn't fail the parse. The field stays unset, so the getter falls
    // back to the default.
    EXPECT_FALSE(file.meshes(0).has_vertex_type());
    EXPECT_EQ(file.meshes(0).vertex_type(), TsProtoBuf::Mesh::VERTEX_NORMAL);
    EXPECT_FALSE(file.meshes(0).has_primitive_type());
    EXPECT_EQ(file.meshes(0).primitive_type(), TsProtoBuf::Mesh::TRIANGLE_LIST);
}

TEST(P3dMessages, AMissingRequiredFieldAnywhereRefusesTheFile) {
    // The partial serializer skips the required-field check, so the damaged file still becomes
    // bytes and the refusal comes from the parser. The result is true when parsing fails.
    const auto refuses = [](void (*spoil)(TsProtoBuf::P3dFile&)) {
        TsProtoBuf::P3dFile file = OneOfEach();
        spoil(file);
        TsProtoBuf::P3dFile read;
        return !read.ParseFromString(file.SerializePartialAsString());
    };
    EXPECT_TRUE(refuses([](TsProtoBuf::P3dFile& f) { f.mutable_cameras(0)->clear_name(); }));
    EXPECT_TRUE(refuses([](TsProtoBuf::P3dFile& f) { f.mutable_skins(0)->clear_mesh(); }));
    EXPECT_TRUE(refuses([](TsProtoBuf::P3dFile& f) { f.mutable_meshes(0)->mutable_vertices(0)->clear_position(); }));
    // The missing component sits five messages below the file, which shows that the check reaches
    // through nested and repeated messages.
    EXPECT_TRUE(refuses([](TsProtoBuf::P3dFile& f) {
        f.mutable_models(0)->mutable_skeleton()->mutable_bones(0)->mutable_rotation()->mutable_value()->clear_w();
    }));
    EXPECT_TRUE(refuses([](TsProtoBuf::P3dFile& f) { f.mutable_models(0)->mutable_mesh_data(0)->clear_mesh(); }));
    // This is the control case: an unspoilt OneOfEach without an optional field parses, so the
    // refusals above come from the cleared fields.
    EXPECT_FALSE(refuses([](TsProtoBuf::P3dFile& f) { f.mutable_models(0)->clear_name(); }))
        << "Model.name is optional";
}

}  // namespace
}  // namespace TS50::testing
