#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/asset/asset.h"
#include "core/base/tstring.h"
#include "core/render/vertexset.h"

namespace TsProtoBuf {
class Mesh;
class Vertex;
}  // namespace TsProtoBuf

namespace TS50 {

// A mesh of a model: one indexed vertex set drawn with one primitive kind (the renderer's kinds: 1 point list,
// 2 line list, 3 line strip, 4 triangle list, 5 triangle strip, 6 triangle fan). Its vertices are either lit
// (TVertex3d, vertex-set kind 0) or coloured (TVertexColored, kind 1). Meshes exist only loaded; the asset
// manager reaches a file's mesh under "file<name>". Held by shared pointer.
class TMesh : public TAsset {
    TS_DECLARE_CLASS(TMesh, TAsset)

    explicit TMesh(const TString& name) : mName(name) {}

    const TString& GetName() const { return mName; }

    bool Process() override { return GetLoadState() == kAssetLoaded; }

    // Draws with the renderer's current world matrix and effect.
    virtual void Draw() = 0;
    virtual const std::uint16_t* GetIndices() const = 0;
    virtual std::int32_t GetIndexCount() const = 0;
    // The vertices of the mesh's own layout; null for the other one.
    virtual const TVertex3d* GetNormalVertices() = 0;
    virtual const TVertexColored* GetColorVertices() = 0;
    // The vertex count of the layout; 0 when the mesh has the other one.
    virtual std::int32_t GetNormalVertexCount() const = 0;
    virtual std::int32_t GetColorVertexCount() const = 0;
    // Writes a plain mesh; a skin mesh writes nothing here (it is saved as a skin).
    virtual void SaveToProtoBuf(TsProtoBuf::Mesh& message) const { (void)message; }

private:
    TString mName;
};

using TMeshPtr = std::shared_ptr<TMesh>;

// A mesh over its own vertex and index arrays, unchanged after construction.
class TMeshImpl final : public TMesh {
public:
    // Lit vertices; missing normals are generated (GenerateMissingNormals). Every index must name a vertex.
    TMeshImpl(const TString& name, std::vector<TVertex3d> vertices, std::vector<std::uint16_t> indices,
              std::int32_t primitive);
    TMeshImpl(const TString& name, std::vector<TVertexColored> vertices, std::vector<std::uint16_t> indices,
              std::int32_t primitive);

    // The mesh of the message, cached as baseName<name>. Empty for a mesh without vertices, of a vertex type that
    // makes no mesh, or with an index past its vertices (the last two with a log line).
    static std::shared_ptr<TMeshImpl> CreateFromProtoBuf(const TString& baseName, const TsProtoBuf::Mesh& message);

    void Draw() override;
    const std::uint16_t* GetIndices() const override { return mIndices.data(); }
    std::int32_t GetIndexCount() const override { return static_cast<std::int32_t>(mIndices.size()); }
    const TVertex3d* GetNormalVertices() override { return mNormalVertices.empty() ? nullptr : mNormalVertices.data(); }
    const TVertexColored* GetColorVertices() override {
        return mColorVertices.empty() ? nullptr : mColorVertices.data();
    }
    std::int32_t GetNormalVertexCount() const override { return static_cast<std::int32_t>(mNormalVertices.size()); }
    std::int32_t GetColorVertexCount() const override { return static_cast<std::int32_t>(mColorVertices.size()); }
    void SaveToProtoBuf(TsProtoBuf::Mesh& message) const override;

    std::int32_t GetPrimitive() const { return mPrimitive; }

private:
    std::int32_t mPrimitive;
    std::vector<TVertex3d> mNormalVertices;
    std::vector<TVertexColored> mColorVertices;
    std::vector<std::uint16_t> mIndices;
};

// Fills in the normals that are exactly zero, for the triangle kinds (4, 5, 6) only: each such vertex gets the
// normalised sum of the face normals (b - a) x (c - a) of the triangles that use it, so larger faces weigh more.
// Strips keep the index order of every triangle. Normals that were set stay as they are.
void GenerateMissingNormals(TVertex3d* vertices, std::int32_t count, const std::vector<std::uint16_t>& indices,
                            std::int32_t primitive);

// True when every index names one of the vertices; otherwise false with a log line naming the mesh.
bool CheckMeshIndices(const TString& meshName, const std::vector<std::uint16_t>& indices, std::size_t vertexCount);

TVertex3d NormalVertexFromProto(const TsProtoBuf::Vertex& message);
TVertexColored ColorVertexFromProto(const TsProtoBuf::Vertex& message);
void NormalVertexToProto(const TVertex3d& vertex, TsProtoBuf::Vertex& message);
void ColorVertexToProto(const TVertexColored& vertex, TsProtoBuf::Vertex& message);

}  // namespace TS50
