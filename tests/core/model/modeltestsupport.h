#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/mat.h"
#include "core/base/vec.h"
#include "core/render/effectconvert.h"
#include "proto/p3d.pb.h"

namespace TS50::testing {

inline constexpr float kTolerance = 1e-5f;
inline const float kHalfRoot2 = std::sqrt(0.5f);

inline void ExpectNear(const TVec3& actual, const TVec3& expected, const std::string& label) {
    EXPECT_NEAR(actual.x, expected.x, kTolerance) << label;
    EXPECT_NEAR(actual.y, expected.y, kTolerance) << label;
    EXPECT_NEAR(actual.z, expected.z, kTolerance) << label;
}

inline void ExpectMatrixNear(const TMat4& actual, const TMat4& expected, const std::string& label) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m[r][c], expected.m[r][c], kTolerance) << label << " (" << r << ", " << c << ")";
}

// A bone's sampled rotation, translation and scale.
struct Pose {
    TVec4 rotation;
    TVec3 translation;
    TVec3 scale;
};

inline bool SameMatrix(const TMat4& a, const TMat4& b) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (a.m[r][c] != b.m[r][c]) return false;
    return true;
}

inline TMat4 Translation(const TVec3& t) {
    TMat4 m;
    m.m[0].w = t.x;
    m.m[1].w = t.y;
    m.m[2].w = t.z;
    return m;
}

inline void AddVertex(TsProtoBuf::Mesh& mesh, const TVec3& position, const TVec3& normal, const TVec2& uv) {
    TsProtoBuf::Vertex* vertex = mesh.add_vertices();
    Vec3ToProto(position, *vertex->mutable_position());
    Vec3ToProto(normal, *vertex->mutable_normal());
    Vec2ToProto(uv, *vertex->mutable_uv());
}

// A square of side 2 round the origin in the z = 0 plane, facing +z, as a triangle list with zero normals.
inline TsProtoBuf::Mesh SquareMesh(const std::string& name) {
    TsProtoBuf::Mesh mesh;
    mesh.set_name(name);
    const TVec3 corners[4] = {TVec3(-1, -1, 0), TVec3(1, -1, 0), TVec3(1, 1, 0), TVec3(-1, 1, 0)};
    for (const TVec3& corner : corners) AddVertex(mesh, corner, TVec3(), TVec2((corner.x + 1) / 2, (corner.y + 1) / 2));
    for (std::uint32_t index : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.add_indices(index);
    return mesh;
}

struct Influence {
    std::uint32_t bone;
    float weight;
};

// A skin "leg" over the bones hip and knee (the knee's inverse bind undoes its place two units up y), one triangle
// of lit vertices (1, 2, 0), (0, 0, 0), (0, 4, 0), each with the normal (1, 0, 0) and the influences given.
inline TsProtoBuf::Skin LegSkin(const std::vector<std::vector<Influence>>& influences) {
    TsProtoBuf::Skin skin;
    skin.set_name("leg");
    TsProtoBuf::Mesh* mesh = skin.mutable_mesh();
    mesh->set_name("legbase");
    const TVec3 positions[3] = {TVec3(1, 2, 0), TVec3(0, 0, 0), TVec3(0, 4, 0)};
    for (std::uint32_t i = 0; i < 3; ++i) {
        AddVertex(*mesh, positions[i], TVec3(1, 0, 0), TVec2(0.5f, 0.25f * static_cast<float>(i)));
        mesh->add_indices(i);
    }
    for (const std::vector<Influence>& vertex : influences) {
        TsProtoBuf::Skin_VertexSkinData* data = skin.add_vertex_skin_data();
        for (const Influence& influence : vertex) {
            data->add_bone_indices(influence.bone);
            data->add_weights(influence.weight);
        }
    }
    skin.add_bones("hip");
    skin.add_bones("knee");
    Mat4ToProto(TMat4(), *skin.add_inverse_bind_matrices());
    Mat4ToProto(Translation(TVec3(0, -2, 0)), *skin.add_inverse_bind_matrices());
    return skin;
}

// The skeleton LegSkin is made for: the root hip (id "Hip") at the origin and its child knee (id "Knee") two units
// up y.
inline void LegsSkeleton(TsProtoBuf::Skeleton& skeleton) {
    skeleton.set_name("legs");
    TsProtoBuf::Skeleton_Bone* hip = skeleton.add_bones();
    hip->set_name("hip");
    hip->set_id("Hip");
    hip->set_parent(-1);
    TsProtoBuf::Skeleton_Bone* knee = skeleton.add_bones();
    knee->set_name("knee");
    knee->set_id("Knee");
    Vec3ToProto(TVec3(0, 2, 0), *knee->mutable_translation());
}

}  // namespace TS50::testing
