#include "tools/sample/models.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "proto/p3d.pb.h"
#include "tools/sample/canvas.h"

namespace sample {

namespace {

constexpr double kPi = 3.14159265358979323846;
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
    // The reader takes models with a skeleton only: one root bone that moves nothing.
    TsProtoBuf::Skeleton& skeleton = *model.mutable_skeleton();
    skeleton.set_name(Capitalised(shape));
    TsProtoBuf::Skeleton_Bone& root = *skeleton.add_bones();
    root.set_name("root");
    root.set_id("root");
    root.set_parent(-1);
    for (const Part& part : PiecesParts(shape)) {
        const std::string meshName = name + "_" + part.name;
        const Mesh lathe = Lathe(part.profile);
        TsProtoBuf::Mesh& mesh = *file.add_meshes();
        mesh.set_name(meshName);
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

std::string Source(const std::string& id, const std::vector<float>& values, const std::string& params) {
    std::string named;
    for (const char p : params) named += std::string("<param name=\"") + p + "\" type=\"float\"/>";
    return "<source id=\"" + id + "\"><float_array id=\"" + id + "-array\" count=\"" + std::to_string(values.size()) +
           "\">" + Floats(values) + "</float_array><technique_common><accessor source=\"#" + id + "-array\" count=\"" +
           std::to_string(values.size() / params.size()) + "\" stride=\"" + std::to_string(params.size()) + "\">" +
           named + "</accessor></technique_common></source>\n";
}

ModelFiles Dae(const std::string& folder, const std::string& name, const std::string& shape) {
    ModelFiles files;
    std::string images, effects, materials, geometries, nodes;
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
        nodes += "<node id=\"" + id + "\" name=\"" + id + "\"><instance_geometry url=\"#" + id +
                 "-mesh\"><bind_material><technique_common><instance_material symbol=\"part\" target=\"#" + id +
                 "-material\"/></technique_common></bind_material></instance_geometry></node>\n";
    }
    const std::string scene = Capitalised(shape) + "Scene";
    const std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">\n"
        "<asset><unit name=\"meter\" meter=\"1\"/><up_axis>Y_UP</up_axis></asset>\n"
        "<library_images>\n" +
        images + "</library_images>\n<library_effects>\n" + effects + "</library_effects>\n<library_materials>\n" +
        materials + "</library_materials>\n<library_geometries>\n" + geometries +
        "</library_geometries>\n<library_visual_scenes><visual_scene id=\"" + scene + "\" name=\"" + scene + "\">\n" +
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
