#include "tools/sample/models.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "proto/p3d.pb.h"
#include "tools/sample/canvas.h"
#include "tools/sample/geometry.h"

namespace sample {

namespace {

constexpr int kSides = 32;
// Neighbouring profile segments whose normals differ by less than this share a smoothed normal.
constexpr double kSmoothCos = 0.77;

struct ProfilePoint {
    double r, y;
};

struct Vertex {
    float p[3], n[3], uv[2];
};

struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

// One part of a piece: its profile from the axis at the bottom round to the axis at the top, and the colour of its
// texture (none: the part has no texture and a lit material of that colour instead).
struct Part {
    std::string name;
    std::vector<ProfilePoint> profile;
    Argb colour;
    bool textured;
};

// A quarter-to-half circle of the profile: centre (0, cy), radius, from angle a0 to a1 (degrees, 0 pointing out).
void Arc(std::vector<ProfilePoint>& profile, double cy, double radius, double a0, double a1, int steps) {
    for (int i = 0; i <= steps; ++i) {
        const double a = (a0 + (a1 - a0) * i / steps) * kPi / 180.0;
        profile.push_back({radius * std::cos(a), cy + radius * std::sin(a)});
    }
}

std::vector<Part> PiecesParts(const std::string& shape) {
    if (shape == "pawn") {
        std::vector<ProfilePoint> head = {{0.0, 0.22}, {0.24, 0.22}, {0.2, 0.3}, {0.15, 0.5}, {0.13, 0.66}};
        Arc(head, 0.86, 0.24, -56.0, 90.0, 12);
        head.back().r = 0.0;
        return {
            {"base",
             {{0.0, 0.0}, {0.46, 0.0}, {0.46, 0.1}, {0.38, 0.16}, {0.33, 0.24}, {0.0, 0.24}},
             Rgba(236, 226, 200),
             true},
            {"collar", {{0.0, 0.6}, {0.27, 0.6}, {0.27, 0.66}, {0.0, 0.66}}, Rgba(212, 170, 60), false},
            {"head", head, Rgba(196, 44, 52), true},
        };
    }
    if (shape == "tower") {
        return {{"body",
                 {{0.0, 0.0}, {0.44, 0.0}, {0.44, 0.1}, {0.34, 0.2}, {0.3, 0.95}, {0.4, 1.05}, {0.4, 1.3}, {0.0, 1.3}},
                 Rgba(96, 140, 214),
                 true}};
    }
    return {};
}

// A piece's rig: a root at the foot, a lower bone on it and an upper bone at the pivot, where the piece bends. A
// vertex follows the upper bone by a weight that rises from 0 at bendFrom to 1 at bendTo (its height), the lower
// one by the rest. The walk animation bobs the lower bone, sways and nods the upper one; it starts in the bind pose
// and ends where it began, so that it loops without a jump.
struct Rig {
    std::string lower, upper;  // bone names and ids
    double pivot;              // height of the upper bone over the lower
    double bendFrom, bendTo;
    double seconds;         // one cycle
    double bob, sway, nod;  // lift of the lower bone; the upper bone's turn about z and about x (radians)
};

Rig PieceRig(const std::string& shape) {
    if (shape == "pawn") return {"body", "head", 0.3, 0.24, 0.6, 1.2, 0.05, 0.2, 0.12};
    return {"base", "top", 0.6, 0.2, 0.95, 1.6, 0.04, 0.14, 0.1};
}

double UpperWeight(const Rig& rig, double y) {
    const double w = (y - rig.bendFrom) / (rig.bendTo - rig.bendFrom);
    return w < 0.0 ? 0.0 : w > 1.0 ? 1.0 : w;
}

constexpr int kWalkKeys = 13;  // the last key repeats the first

// The pose of key k of the walk: the lower bone's lift, the upper bone's turn as a row-major 3 x 3 matrix (z after
// x, acting on column vectors) and as a quaternion (x, y, z, w).
struct WalkKey {
    double lift;
    double turn[3][3];
    double quat[4];
};

WalkKey WalkPose(const Rig& rig, int k) {
    const double phase = 2.0 * kPi * k / (kWalkKeys - 1);
    WalkKey key{};
    key.lift = rig.bob * 0.5 * (1.0 - std::cos(2.0 * phase));
    const double a = rig.sway * std::sin(phase), b = rig.nod * std::sin(2.0 * phase);
    const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
    // Rz(a) x Rx(b)
    const double m[3][3] = {{ca, -sa * cb, sa * sb}, {sa, ca * cb, -ca * sb}, {0.0, sb, cb}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) key.turn[r][c] = m[r][c];
    // The product of the two half-angle quaternions, z after x.
    const double qz[4] = {0.0, 0.0, std::sin(a / 2), std::cos(a / 2)};
    const double qx[4] = {std::sin(b / 2), 0.0, 0.0, std::cos(b / 2)};
    key.quat[0] = qz[3] * qx[0] + qz[0] * qx[3] + qz[1] * qx[2] - qz[2] * qx[1];
    key.quat[1] = qz[3] * qx[1] - qz[0] * qx[2] + qz[1] * qx[3] + qz[2] * qx[0];
    key.quat[2] = qz[3] * qx[2] + qz[0] * qx[1] - qz[1] * qx[0] + qz[2] * qx[3];
    key.quat[3] = qz[3] * qx[3] - qz[0] * qx[0] - qz[1] * qx[1] - qz[2] * qx[2];
    return key;
}

// The outward normal (r, y) of the profile segment from a to b; the profile runs bottom to top round the outside.
ProfilePoint SegmentNormal(const ProfilePoint& a, const ProfilePoint& b) {
    const double dr = b.r - a.r, dy = b.y - a.y;
    const double length = std::sqrt(dr * dr + dy * dy);
    return {dy / length, -dr / length};
}

ProfilePoint Smoothed(const ProfilePoint& own, const ProfilePoint& other) {
    if (own.r * other.r + own.y * other.y < kSmoothCos) return own;
    const double r = own.r + other.r, y = own.y + other.y;
    const double length = std::sqrt(r * r + y * y);
    return {r / length, y / length};
}

// Each profile segment is a band of quads with its own two rings of vertices, so that sharp edges stay sharp and
// gentle ones are smoothed. Triangles are wound clockwise seen from outside, the front face of the engine's 3D.
Mesh Lathe(const std::vector<ProfilePoint>& profile) {
    Mesh mesh;
    const std::size_t segments = profile.size() - 1;
    const double height = profile.back().y - profile.front().y;
    for (std::size_t s = 0; s < segments; ++s) {
        const ProfilePoint own = SegmentNormal(profile[s], profile[s + 1]);
        const ProfilePoint below = s > 0 ? Smoothed(own, SegmentNormal(profile[s - 1], profile[s])) : own;
        const ProfilePoint above =
            s + 1 < segments ? Smoothed(own, SegmentNormal(profile[s + 1], profile[s + 2])) : own;
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (int ring = 0; ring < 2; ++ring) {
            const ProfilePoint& at = profile[s + ring];
            const ProfilePoint& n = ring == 0 ? below : above;
            for (int k = 0; k <= kSides; ++k) {
                const double a = 2.0 * kPi * k / kSides;
                const double c = std::cos(a), sn = std::sin(a);
                Vertex v{};
                v.p[0] = static_cast<float>(at.r * c);
                v.p[1] = static_cast<float>(at.y);
                v.p[2] = static_cast<float>(at.r * sn);
                v.n[0] = static_cast<float>(n.r * c);
                v.n[1] = static_cast<float>(n.y);
                v.n[2] = static_cast<float>(n.r * sn);
                v.uv[0] = static_cast<float>(k) / kSides;
                v.uv[1] = static_cast<float>(1.0 - (at.y - profile.front().y) / height);
                mesh.vertices.push_back(v);
            }
        }
        for (std::uint32_t k = 0; k < kSides; ++k) {
            const std::uint32_t a0 = first + k, a1 = a0 + 1, b0 = a0 + kSides + 1, b1 = b0 + 1;
            mesh.indices.insert(mesh.indices.end(), {a0, b0, a1, a1, b0, b1});
        }
    }
    return mesh;
}

std::string Texture(Argb colour) { return Canvas(16, 16, colour).Png(); }

std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

void SetVec3(TsProtoBuf::Vec3& v, const float (&value)[3]) {
    v.set_x(value[0]);
    v.set_y(value[1]);
    v.set_z(value[2]);
}

void SetColour(TsProtoBuf::Color& c, float r, float g, float b) {
    const auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 255.0f)); };
    c.set_argb(0xFF000000u | byte(r) << 16 | byte(g) << 8 | byte(b));
}

// A lit, culled, depth-tested effect: with the texture the part's own name, else the part's colour as material.
void PartEffect(TsProtoBuf::Effect& effect, const Part& part, const std::string& texture) {
    TsProtoBuf::AbstractEffect& abstract = *effect.mutable_abstract_effect();
    abstract.set_depth_write(true);
    abstract.set_depth_test(true);
    abstract.set_color_write(true);
    abstract.set_blend_mode(TsProtoBuf::BLEND_NORMAL);
    abstract.set_cull_mode(TsProtoBuf::CULL_COUNTER_CLOCKWISE);
    TsProtoBuf::BasicEffect& basic = *effect.mutable_basic_effect();
    basic.set_filter(TsProtoBuf::FILTER_LINEAR);
    basic.set_address_u(TsProtoBuf::ADDRESS_WRAP);
    basic.set_address_v(TsProtoBuf::ADDRESS_CLAMP);
    if (part.textured) basic.set_texture(texture);
    TsProtoBuf::Effect3d& lit = *effect.mutable_effect3d();
    lit.set_shade_mode(TsProtoBuf::SHADE_GOURAUD);
    TsProtoBuf::Material& material = *lit.mutable_material();
    const float r = part.textured ? 1.0f : static_cast<float>((part.colour >> 16) & 0xFF) / 255.0f;
    const float g = part.textured ? 1.0f : static_cast<float>((part.colour >> 8) & 0xFF) / 255.0f;
    const float b = part.textured ? 1.0f : static_cast<float>(part.colour & 0xFF) / 255.0f;
    SetColour(*material.mutable_diffuse(), r, g, b);
    SetColour(*material.mutable_ambient(), r * 0.4f, g * 0.4f, b * 0.4f);
}

ModelFiles P3d(const std::string& folder, const std::string& name, const std::string& shape) {
    ModelFiles files;
    TsProtoBuf::P3dFile file;
    TsProtoBuf::Model& model = *file.add_models();
    model.set_name(Capitalised(shape));
    const Rig rig = PieceRig(shape);
    // A root that moves nothing, the lower bone on it and the upper bone at the pivot.
    TsProtoBuf::Skeleton& skeleton = *model.mutable_skeleton();
    skeleton.set_name(Capitalised(shape));
    const auto addBone = [&](const std::string& bone, int parent, double height) {
        TsProtoBuf::Skeleton_Bone& b = *skeleton.add_bones();
        b.set_name(bone);
        b.set_id(bone);
        b.set_parent(parent);
        SetVec3(*b.mutable_translation(), {0.0f, static_cast<float>(height), 0.0f});
        TsProtoBuf::Vec4& q = *b.mutable_rotation()->mutable_value();
        q.set_x(0.0f);
        q.set_y(0.0f);
        q.set_z(0.0f);
        q.set_w(1.0f);
    };
    addBone("root", -1, 0.0);
    addBone(rig.lower, 0, 0.0);
    addBone(rig.upper, 1, rig.pivot);
    // Each part is a skin over the two bones; its bind-pose mesh goes by its own name.
    for (const Part& part : PiecesParts(shape)) {
        const std::string meshName = name + "_" + part.name;
        const Mesh lathe = Lathe(part.profile);
        TsProtoBuf::Skin& skin = *file.add_skins();
        skin.set_name(meshName);
        skin.add_bones(rig.lower);
        skin.add_bones(rig.upper);
        TsProtoBuf::Mat4& lowerInverse = *skin.add_inverse_bind_matrices();
        TsProtoBuf::Mat4& upperInverse = *skin.add_inverse_bind_matrices();
        for (TsProtoBuf::Mat4* m : {&lowerInverse, &upperInverse}) {
            const float down = m == &upperInverse ? -static_cast<float>(rig.pivot) : 0.0f;
            const float rows[4][4] = {{1, 0, 0, 0}, {0, 1, 0, down}, {0, 0, 1, 0}, {0, 0, 0, 1}};
            TsProtoBuf::Vec4* out[4] = {m->mutable_row0(), m->mutable_row1(), m->mutable_row2(), m->mutable_row3()};
            for (int r = 0; r < 4; ++r) {
                out[r]->set_x(rows[r][0]);
                out[r]->set_y(rows[r][1]);
                out[r]->set_z(rows[r][2]);
                out[r]->set_w(rows[r][3]);
            }
        }
        for (const Vertex& v : lathe.vertices) {
            const double w = UpperWeight(rig, v.p[1]);
            TsProtoBuf::Skin_VertexSkinData& data = *skin.add_vertex_skin_data();
            // The heavier bone first: a zero weight ends a vertex's influences.
            const bool upperFirst = w > 0.5;
            data.add_bone_indices(upperFirst ? 1 : 0);
            data.add_weights(static_cast<float>(upperFirst ? w : 1.0 - w));
            data.add_bone_indices(upperFirst ? 0 : 1);
            data.add_weights(static_cast<float>(upperFirst ? 1.0 - w : w));
        }
        TsProtoBuf::Mesh& mesh = *skin.mutable_mesh();
        mesh.set_name(meshName + "_bind");
        mesh.set_vertex_type(TsProtoBuf::Mesh::VERTEX_NORMAL);
        mesh.set_primitive_type(TsProtoBuf::Mesh::TRIANGLE_LIST);
        for (const Vertex& v : lathe.vertices) {
            TsProtoBuf::Vertex& out = *mesh.add_vertices();
            SetVec3(*out.mutable_position(), v.p);
            SetVec3(*out.mutable_normal(), v.n);
            out.mutable_uv()->set_x(v.uv[0]);
            out.mutable_uv()->set_y(v.uv[1]);
        }
        for (const std::uint32_t i : lathe.indices) mesh.add_indices(i);
        TsProtoBuf::Model_MeshData& data = *model.add_mesh_data();
        data.set_mesh(meshName);
        PartEffect(*data.mutable_effect(), part, meshName);
        if (part.textured) files.emplace_back(folder + "/" + meshName + ".png", Texture(part.colour));
    }
    TsProtoBuf::SkeletalAnimation& walk = *file.add_animations();
    walk.set_name("walk");
    walk.set_duration(static_cast<float>(rig.seconds));
    TsProtoBuf::SkeletalAnimation::AnimationChannel& lower = *walk.add_channels();
    TsProtoBuf::SkeletalAnimation::AnimationChannel& upper = *walk.add_channels();
    lower.set_bone(rig.lower);
    upper.set_bone(rig.upper);
    for (int k = 0; k < kWalkKeys; ++k) {
        const WalkKey key = WalkPose(rig, k);
        const auto addKey = [](TsProtoBuf::SkeletalAnimation::AnimationChannel& channel, const double(&q)[4],
                               double height) {
            TsProtoBuf::Vec4& rotation = *channel.add_rotations()->mutable_value();
            rotation.set_x(static_cast<float>(q[0]));
            rotation.set_y(static_cast<float>(q[1]));
            rotation.set_z(static_cast<float>(q[2]));
            rotation.set_w(static_cast<float>(q[3]));
            SetVec3(*channel.add_translations(), {0.0f, static_cast<float>(height), 0.0f});
            SetVec3(*channel.add_scales(), {1.0f, 1.0f, 1.0f});
        };
        const double still[4] = {0.0, 0.0, 0.0, 1.0};
        addKey(lower, still, key.lift);
        addKey(upper, key.quat, rig.pivot);
    }
    std::string bytes;
    file.SerializeToString(&bytes);
    files.emplace(files.begin(), folder + "/" + name + ".p3d", std::move(bytes));
    return files;
}

std::string Floats(const std::vector<float>& values) {
    std::string text;
    char number[32];
    for (const float v : values) {
        std::snprintf(number, sizeof number, "%.5g", static_cast<double>(v));
        text += (text.empty() ? "" : " ") + std::string(number);
    }
    return text;
}

// A float source of stride values an element, read through the accessor parameters given as XML.
std::string SourceWith(const std::string& id, const std::vector<float>& values, std::size_t stride,
                       const std::string& params) {
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-array\" count=\"" + std::to_string(values.size()) +
           "\">" + Floats(values) + "</float_array><technique_common><accessor source=\"#" + id + "-array\" count=\"" +
           std::to_string(values.size() / stride) + "\" stride=\"" + std::to_string(stride) + "\">" + params +
           "</accessor></technique_common></source>\n";
}

// A float source whose parameters are named by the letters of params, one float each.
std::string Source(const std::string& id, const std::vector<float>& values, const std::string& params) {
    std::string named;
    for (const char p : params) named += std::string("<param name=\"") + p + "\" type=\"float\"/>";
    return SourceWith(id, values, params.size(), named);
}

std::string Param(const char* name, const char* type) {
    return std::string("<param name=\"") + name + "\" type=\"" + type + "\"/>";
}

// A joint's matrix, row by row: the turn with the translation in the last column.
void AppendMatrix(std::vector<float>& out, const double (&turn)[3][3], double x, double y, double z) {
    const double m[16] = {turn[0][0], turn[0][1], turn[0][2], x, turn[1][0], turn[1][1], turn[1][2], y,
                          turn[2][0], turn[2][1], turn[2][2], z, 0.0,        0.0,        0.0,        1.0};
    for (const double v : m) out.push_back(static_cast<float>(v));
}

std::string Matrix(const double (&turn)[3][3], double x, double y, double z) {
    std::vector<float> values;
    AppendMatrix(values, turn, x, y, z);
    return Floats(values);
}

constexpr double kStill[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

ModelFiles Dae(const std::string& folder, const std::string& name, const std::string& shape) {
    ModelFiles files;
    const Rig rig = PieceRig(shape);
    const std::string lowerId = name + "_" + rig.lower, upperId = name + "_" + rig.upper;
    std::string images, effects, materials, geometries, controllers, nodes;
    for (const Part& part : PiecesParts(shape)) {
        const std::string id = name + "_" + part.name;
        const Mesh lathe = Lathe(part.profile);
        std::vector<float> positions, normals, uvs;
        for (const Vertex& v : lathe.vertices) {
            positions.insert(positions.end(), {v.p[0], v.p[1], v.p[2]});
            normals.insert(normals.end(), {v.n[0], v.n[1], v.n[2]});
            // Collada's texture rows run bottom to top.
            uvs.insert(uvs.end(), {v.uv[0], 1.0f - v.uv[1]});
        }
        // Each input of a primitive takes its own index: position, normal and texture coordinate share one.
        std::string indices;
        for (const std::uint32_t i : lathe.indices) {
            const std::string index = std::to_string(i);
            indices += (indices.empty() ? "" : " ") + index + " " + index + " " + index;
        }
        geometries += "<geometry id=\"" + id + "-mesh\" name=\"" + id + "\"><mesh>\n" +
                      Source(id + "-pos", positions, "XYZ") + Source(id + "-nrm", normals, "XYZ") +
                      Source(id + "-uv", uvs, "ST") + "<vertices id=\"" + id +
                      "-v\"><input semantic=\"POSITION\" source=\"#" + id + "-pos\"/></vertices>\n" +
                      "<triangles material=\"part\" count=\"" + std::to_string(lathe.indices.size() / 3) +
                      "\"><input semantic=\"VERTEX\" source=\"#" + id +
                      "-v\" offset=\"0\"/><input semantic=\"NORMAL\" source=\"#" + id +
                      "-nrm\" offset=\"1\"/><input semantic=\"TEXCOORD\" source=\"#" + id +
                      "-uv\" offset=\"2\" set=\"0\"/><p>" + indices + "</p></triangles>\n</mesh></geometry>\n";
        std::string diffuse = "<color>1 1 1 1</color>";
        if (part.textured) {
            images += "<image id=\"" + id + "-image\"><init_from>" + id + ".png</init_from></image>\n";
            diffuse = "<texture texture=\"" + id + "-sampler\" texcoord=\"uv\"/>";
            files.emplace_back(folder + "/textures/" + id + ".png", Texture(part.colour));
        }
        effects += "<effect id=\"" + id + "-fx\"><profile_COMMON>";
        if (part.textured) {
            effects += "<newparam sid=\"" + id + "-surface\"><surface type=\"2D\"><init_from>" + id +
                       "-image</init_from></surface></newparam><newparam sid=\"" + id +
                       "-sampler\"><sampler2D><source>" + id +
                       "-surface</source><magfilter>LINEAR</magfilter></sampler2D></newparam>";
        }
        effects += "<technique sid=\"common\"><lambert><ambient><color>0.4 0.4 0.4 1</color></ambient><diffuse>" +
                   diffuse + "</diffuse></lambert></technique></profile_COMMON></effect>\n";
        materials += "<material id=\"" + id + "-material\"><instance_effect url=\"#" + id + "-fx\"/></material>\n";
        // The part is skinned over the two joints: each position takes the lower and the upper joint by weight.
        std::vector<float> weights;
        std::string vcount, v;
        for (std::size_t i = 0; i < lathe.vertices.size(); ++i) {
            const double w = UpperWeight(rig, lathe.vertices[i].p[1]);
            weights.insert(weights.end(), {static_cast<float>(1.0 - w), static_cast<float>(w)});
            vcount += (vcount.empty() ? "" : " ") + std::string("2");
            v += (v.empty() ? "" : " ") + std::string("0 ") + std::to_string(2 * i) + " 1 " + std::to_string(2 * i + 1);
        }
        const std::vector<float> inverseBinds = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0,
                                                 0, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, -static_cast<float>(rig.pivot),
                                                 0, 0, 1, 0, 0, 0, 0, 1};
        controllers += "<controller id=\"" + id + "-skin\"><skin source=\"#" + id +
                       "-mesh\"><bind_shape_matrix>1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1</bind_shape_matrix>\n"
                       "<source id=\"" +
                       id + "-joints\"><Name_array id=\"" + id + "-joints-array\" count=\"2\">" + rig.lower + " " +
                       rig.upper + "</Name_array><technique_common><accessor source=\"#" + id +
                       "-joints-array\" count=\"2\" stride=\"1\"><param name=\"JOINT\" type=\"name\"/></accessor>"
                       "</technique_common></source>\n" +
                       SourceWith(id + "-binds", inverseBinds, 16, Param("TRANSFORM", "float4x4")) +
                       SourceWith(id + "-weights", weights, 1, Param("WEIGHT", "float")) +
                       "<joints><input semantic=\"JOINT\" source=\"#" + id +
                       "-joints\"/><input semantic=\"INV_BIND_MATRIX\" source=\"#" + id + "-binds\"/></joints>\n" +
                       "<vertex_weights count=\"" + std::to_string(lathe.vertices.size()) +
                       "\"><input semantic=\"JOINT\" source=\"#" + id +
                       "-joints\" offset=\"0\"/><input semantic=\"WEIGHT\" source=\"#" + id +
                       "-weights\" offset=\"1\"/><vcount>" + vcount + "</vcount><v>" + v +
                       "</v></vertex_weights></skin></controller>\n";
        nodes += "<node id=\"" + id + "\" name=\"" + id + "\"><instance_controller url=\"#" + id +
                 "-skin\"><skeleton>#" + lowerId +
                 "</skeleton><bind_material><technique_common><instance_material symbol=\"part\" target=\"#" + id +
                 "-material\"/></technique_common></bind_material></instance_controller></node>\n";
    }
    // The joints: the lower at the foot, the upper at the pivot. Their walk is one animation of the file.
    nodes = "<node id=\"" + lowerId + "\" sid=\"" + rig.lower + "\" type=\"JOINT\"><matrix>" +
            Matrix(kStill, 0.0, 0.0, 0.0) + "</matrix>\n<node id=\"" + upperId + "\" sid=\"" + rig.upper +
            "\" type=\"JOINT\"><matrix>" + Matrix(kStill, 0.0, rig.pivot, 0.0) + "</matrix></node>\n</node>\n" + nodes;
    std::vector<float> times, lowerKeys, upperKeys;
    for (int k = 0; k < kWalkKeys; ++k) {
        const WalkKey key = WalkPose(rig, k);
        times.push_back(static_cast<float>(rig.seconds * k / (kWalkKeys - 1)));
        AppendMatrix(lowerKeys, kStill, 0.0, key.lift, 0.0);
        AppendMatrix(upperKeys, key.turn, 0.0, rig.pivot, 0.0);
    }
    std::string animations;
    for (const auto& [joint, keys] :
         {std::pair<std::string, std::vector<float>>{lowerId, lowerKeys}, {upperId, upperKeys}}) {
        const std::string a = joint + "-walk";
        animations += "<animation id=\"" + a + "\">\n" + SourceWith(a + "-time", times, 1, Param("TIME", "float")) +
                      SourceWith(a + "-pose", keys, 16, Param("TRANSFORM", "float4x4")) + "<sampler id=\"" + a +
                      "-sampler\"><input semantic=\"INPUT\" source=\"#" + a +
                      "-time\"/><input semantic=\"OUTPUT\" source=\"#" + a + "-pose\"/></sampler><channel source=\"#" +
                      a + "-sampler\" target=\"" + joint + "/transform\"/></animation>\n";
    }
    const std::string scene = Capitalised(shape) + "Scene";
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
        "<asset><unit name=\"meter\" meter=\"1\"/><up_axis>Y_UP</up_axis></asset>\n"
        "<library_images>\n" +
        images + "</library_images>\n<library_effects>\n" + effects + "</library_effects>\n<library_materials>\n" +
        materials + "</library_materials>\n<library_geometries>\n" + geometries +
        "</library_geometries>\n<library_controllers>\n" + controllers +
        "</library_controllers>\n<library_animations>\n" + animations +
        "</library_animations>\n<library_visual_scenes><visual_scene id=\"" + scene + "\" name=\"" + scene + "\">\n" +
        nodes + "</visual_scene></library_visual_scenes>\n<scene><instance_visual_scene url=\"#" + scene +
        "\"/></scene>\n</COLLADA>\n";
    files.emplace(files.begin(), folder + "/" + name + ".dae", text);
    return files;
}

}  // namespace

ModelFiles MakeModel(const std::string& folder, const std::string& name, const std::string& shape,
                     const std::string& format) {
    if (PiecesParts(shape).empty()) return {};
    if (format == "p3d") return P3d(folder, name, shape);
    if (format == "dae") return Dae(folder, name, shape);
    return {};
}

}  // namespace sample
