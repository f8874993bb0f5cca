/*
 * Holds the plain indexed mesh: it is built from vertex arrays or a protobuf message, drawn
 * through the renderer and written back to a message. A mesh carries either lit or coloured
 * vertices, and drawing and saving tell the two apart by whether the lit array is empty. Loading
 * checks the indices before construction, because the lit constructor already follows them to
 * generate missing normals. The conversion functions at the end map single vertices to and from
 * their message form.
 */
#include "core/model/mesh.h"

#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/render/effectconvert.h"
#include "core/render/renderer.h"
#include "proto/p3d.pb.h"

namespace TS50 {

namespace {

// An exact comparison, not a tolerance: a very short normal counts as set and is left alone.
bool IsZero(const TVec3& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Shares one loop between both layouts; the converter passed in decides the vertex type of the
// result.
template <class Vertex>
std::vector<Vertex> VerticesFromProto(const TsProtoBuf::Mesh& message, Vertex (*convert)(const TsProtoBuf::Vertex&)) {
    std::vector<Vertex> vertices;
    vertices.reserve(static_cast<std::size_t>(message.vertices_size()));
    for (const TsProtoBuf::Vertex& vertex : message.vertices()) vertices.push_back(convert(vertex));
    return vertices;
}

}  // namespace

TMeshImpl::TMeshImpl(const TString& name, std::vector<TVertex3d> vertices, std::vector<std::uint16_t> indices,
                     std::int32_t primitive)
    : TMesh(name), mPrimitive(primitive), mNormalVertices(std::move(vertices)), mIndices(std::move(indices)) {
    // Works on the members, since the parameters were moved from in the initialiser list. The
    // indices are followed without a range check here, so callers must have checked them.
    GenerateMissingNormals(mNormalVertices.data(), GetNormalVertexCount(), mIndices, mPrimitive);
    SetLoadState(kAssetLoaded);
}

TMeshImpl::TMeshImpl(const TString& name, std::vector<TVertexColored> vertices, std::vector<std::uint16_t> indices,
                     std::int32_t primitive)
    : TMesh(name), mPrimitive(primitive), mColorVertices(std::move(vertices)), mIndices(std::move(indices)) {
    SetLoadState(kAssetLoaded);
}

// Returns null before anything is cached when the message is unusable, so the asset manager is
// only handed complete meshes.
std::shared_ptr<TMeshImpl> TMeshImpl::CreateFromProtoBuf(const TString& baseName, const TsProtoBuf::Mesh& message) {
    const TString name(message.name().c_str());
    const std::int32_t primitive = MeshEnumFromProto(message.primitive_type());
    std::vector<std::uint16_t> indices;
    indices.reserve(static_cast<std::size_t>(message.indices_size()));
    for (std::uint32_t index : message.indices()) indices.push_back(static_cast<std::uint16_t>(index));
    if (message.vertices_size() == 0) return nullptr;
    // Every draw and the normal generation read vertices by index.
    if (!CheckMeshIndices(name, indices, static_cast<std::size_t>(message.vertices_size()))) return nullptr;

    std::shared_ptr<TMeshImpl> mesh;
    switch (message.vertex_type()) {
        case TsProtoBuf::Mesh::VERTEX_NORMAL:
            mesh = std::make_shared<TMeshImpl>(name, VerticesFromProto(message, NormalVertexFromProto),
                                               std::move(indices), primitive);
            break;
        case TsProtoBuf::Mesh::VERTEX_COLOR:
            mesh = std::make_shared<TMeshImpl>(name, VerticesFromProto(message, ColorVertexFromProto),
                                               std::move(indices), primitive);
            break;
        default:
            DebugOut(TString::Format("TMeshImpl : Attempt to create a mesh with unknown vertex type %d",
                                     static_cast<int>(message.vertex_type())));
            return nullptr;
    }
    // A mesh "body" from base name "tank" is added as "tank<body>". Without an asset manager the
    // mesh is still returned, just not cached.
    if (TAssetManager* manager = GetAssetManager()) manager->AddAsset(baseName + "<" + name + ">", mesh, false);
    return mesh;
}

// With no indices there is nothing to draw and the renderer is not called.
void TMeshImpl::Draw() {
    if (mIndices.empty()) return;
    TVertexSet set;
    if (!mNormalVertices.empty())
        set.InitKind0(mNormalVertices.data(), GetNormalVertexCount());
    else
        set.InitKind1(mColorVertices.data(), GetColorVertexCount());
    TRenderer::Instance()->DrawIndexedVertices(mPrimitive, set, mIndices.data(), GetIndexCount());
}

// Appends to the message's repeated fields, so the message should start out empty. Generated
// normals are saved like any others, so after loading they are no longer zero and are kept as
// stored.
void TMeshImpl::SaveToProtoBuf(TsProtoBuf::Mesh& message) const {
    message.set_name(GetName().CStr());
    message.set_primitive_type(static_cast<TsProtoBuf::Mesh::PrimitiveType>(MeshEnumToProto(mPrimitive)));
    for (std::uint16_t index : mIndices) message.add_indices(index);
    for (const TVertex3d& vertex : mNormalVertices) NormalVertexToProto(vertex, *message.add_vertices());
    for (const TVertexColored& vertex : mColorVertices) ColorVertexToProto(vertex, *message.add_vertices());
    message.set_vertex_type(mNormalVertices.empty() ? TsProtoBuf::Mesh::VERTEX_COLOR : TsProtoBuf::Mesh::VERTEX_NORMAL);
}

// Adds up face normals on the vertices that lack one, then normalises the sums. Indices must be in
// range for the vertex array.
void GenerateMissingNormals(TVertex3d* vertices, std::int32_t count, const std::vector<std::uint16_t>& indices,
                            std::int32_t primitive) {
    if (primitive != kPrimTriangleList && primitive != kPrimTriangleStrip && primitive != kPrimTriangleFan) return;
    // The flags are taken before any face is added. Testing the normal itself inside the loop
    // would treat a vertex as set after its first face and ignore the rest.
    std::vector<bool> missing(static_cast<std::size_t>(count));
    bool anyMissing = false;
    for (std::int32_t i = 0; i < count; ++i) {
        missing[static_cast<std::size_t>(i)] = IsZero(vertices[i].normal);
        anyMissing = anyMissing || missing[static_cast<std::size_t>(i)];
    }
    if (!anyMissing) return;

    // Lists use each index once, so triangles start at 0, 3, 6; strips and fans gain a triangle
    // with every further index. Seven indices give two list triangles, with the last index unused,
    // but five strip triangles.
    const std::size_t step = primitive == kPrimTriangleList ? 3 : 1;
    // Written as p + 2 < size rather than p < size - 2, which would wrap around for fewer than two
    // indices.
    for (std::size_t p = 0; p + 2 < indices.size(); p += step) {
        // A fan keeps index 0 as the first corner of every triangle; the other kinds start at p.
        const std::uint16_t corners[3] = {indices[primitive == kPrimTriangleFan ? 0 : p], indices[p + 1],
                                          indices[p + 2]};
        const TVec3& a = vertices[corners[0]].position;
        // The cross product is left unnormalised, so its length is twice the triangle's area.
        // Edges (2,0,0) and (0,1,0) give (0,0,2) for an area of 1. A triangle that repeats a
        // corner gives zero and adds nothing.
        const TVec3 face =
            Vec3Cross(Vec3Sub(vertices[corners[1]].position, a), Vec3Sub(vertices[corners[2]].position, a));
        for (std::uint16_t corner : corners)
            if (missing[corner]) vertices[corner].normal += face;
    }
    for (std::int32_t i = 0; i < count; ++i)
        if (missing[static_cast<std::size_t>(i)]) vertices[i].normal.Normalize();
}

// Stops at the first bad index, so at most one line is logged per mesh. With 4 vertices, index 3
// passes and 4 fails; an empty index list passes.
bool CheckMeshIndices(const TString& meshName, const std::vector<std::uint16_t>& indices, std::size_t vertexCount) {
    for (std::size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] >= vertexCount) {
            DebugOut(TString::Printf("TMeshImpl : mesh %s names vertex %u at index %zu but has only %zu vertices",
                                     meshName.CStr(), static_cast<unsigned>(indices[i]), i, vertexCount));
            return false;
        }
    }
    return true;
}

TVertex3d NormalVertexFromProto(const TsProtoBuf::Vertex& message) {
    TVertex3d vertex;
    vertex.position = Vec3FromProto(message.position());
    vertex.normal = Vec3FromProto(message.normal());
    vertex.uv = Vec2FromProto(message.uv());
    return vertex;
}

// The coloured layout stores position and uv as separate numbers, so they are unpacked here. A
// normal in the message is not read.
TVertexColored ColorVertexFromProto(const TsProtoBuf::Vertex& message) {
    const TVec3 position = Vec3FromProto(message.position());
    const TVec2 uv = Vec2FromProto(message.uv());
    TVertexColored vertex;
    vertex.x = position.x;
    vertex.y = position.y;
    vertex.z = position.z;
    vertex.color = ColorFromProto(message.color()).value;
    vertex.u = uv.x;
    vertex.v = uv.y;
    return vertex;
}

void NormalVertexToProto(const TVertex3d& vertex, TsProtoBuf::Vertex& message) {
    Vec3ToProto(vertex.position, *message.mutable_position());
    Vec3ToProto(vertex.normal, *message.mutable_normal());
    Vec2ToProto(vertex.uv, *message.mutable_uv());
}

// Packs the separate numbers back into vectors and passes the colour through TColor32, the reverse
// of ColorVertexFromProto. The message's normal is not written.
void ColorVertexToProto(const TVertexColored& vertex, TsProtoBuf::Vertex& message) {
    Vec3ToProto(TVec3(vertex.x, vertex.y, vertex.z), *message.mutable_position());
    TColor32 color;
    color.SetValue(vertex.color);
    ColorToProto(color, *message.mutable_color());
    Vec2ToProto(TVec2(vertex.u, vertex.v), *message.mutable_uv());
}

}  // namespace TS50
