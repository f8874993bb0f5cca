#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/base/mat.h"
#include "core/model/mesh.h"

namespace TsProtoBuf {
class Skin;
class Skin_VertexSkinData;
}  // namespace TsProtoBuf

namespace TS50 {

class TSkeleton;

// The bones that move one vertex: its influences are the slots in order up to the first zero weight. An influence
// on kNoSkinBone holds its share of the vertex in the bind pose.
struct TSkinVertexData {
    static constexpr int kMaxInfluences = 4;
    static constexpr std::uint16_t kNoSkinBone = 0xFFFF;

    std::uint16_t bones[kMaxInfluences] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};  // positions in the skin's bone list
    float weights[kMaxInfluences] = {1.0f, 0.0f, 0.0f, 0.0f};
};

// The matrices of one skin bone. Like the bones', they act on column vectors.
struct TSkinBoneMatrices {
    TMat4 inverseBind;  // takes a bind-pose vertex into the bone's space
    TMat4 skinning;     // bone world x inverse bind
    TMat4 normal;       // transpose of the inverse of skinning
};

// A mesh whose vertices follow the bones of a skeleton: a plain mesh in its bind pose, up to four weighted bones
// per vertex, and one inverse bind matrix per bone. Each draw through a skeleton skins the bind pose on the CPU into
// the skin mesh's own vertex copy; until the first skinning it draws the bind pose. One skin mesh is shared by every
// model that uses it, and each skins it again for its own skeleton right before drawing. Main thread only.
class TSkinMesh final : public TMesh {
    TS_DECLARE_CLASS(TSkinMesh, TMesh)

    // The data must be well formed (IsWellFormed).
    TSkinMesh(const TString& name, std::shared_ptr<TMeshImpl> baseMesh, std::vector<TSkinVertexData> skin,
              const std::vector<TMat4>& inverseBindMatrices, std::vector<TString> boneNames);

    // True when every vertex of the base mesh has skin data, every influence names one of the palette's bones
    // (or no bone) and every palette entry has a bone name; otherwise false with a log line naming the skin.
    static bool IsWellFormed(const TString& name, const TMesh& baseMesh, const std::vector<TSkinVertexData>& skin,
                             std::size_t paletteSize, std::size_t boneNameCount);
    // The skin of the message, cached as baseName<name> (its base mesh under its own name). Empty, with a log line,
    // for a skin whose mesh makes no mesh or whose data is not well formed.
    static std::shared_ptr<TSkinMesh> CreateFromProtoBuf(const TString& baseName, const TsProtoBuf::Skin& message);
    void SaveSkinToProtoBuf(TsProtoBuf::Skin& message) const;

    // Skins the vertices with the bones of the skeleton, which is posed with its world matrices up to date.
    void UpdateSkin(const TSkeleton& skeleton);
    // Recomputes the palette from the skeleton's world matrices; the palette size. A skin bone the skeleton does
    // not have keeps identity matrices, so its vertices stay in the bind pose.
    std::size_t UpdateBonePalette(const TSkeleton& skeleton);

    void Draw() override;
    const std::uint16_t* GetIndices() const override { return mBase->GetIndices(); }
    std::int32_t GetIndexCount() const override { return mBase->GetIndexCount(); }
    // The skinned vertices (the bind pose until the first skinning).
    const TVertex3d* GetNormalVertices() override;
    const TVertexColored* GetColorVertices() override;
    std::int32_t GetNormalVertexCount() const override { return mBase->GetNormalVertexCount(); }
    std::int32_t GetColorVertexCount() const override { return mBase->GetColorVertexCount(); }

    const std::shared_ptr<TMeshImpl>& GetBaseMesh() const { return mBase; }
    const std::vector<TSkinVertexData>& GetSkinData() const { return mSkin; }
    const std::vector<TSkinBoneMatrices>& GetPalette() const { return mPalette; }
    const std::vector<TString>& GetBoneNames() const { return mBoneNames; }

private:
    static constexpr std::uint32_t kNoBone = 0xFFFFFFFFu;

    void CreateSkinnedBuffers();
    // Position and normal of vertex v summed over its influences.
    void SkinNormalVertex(std::size_t v);
    // Position only; colour and texture coordinate stay as copied.
    void SkinColorVertex(std::size_t v);
    // The skeleton's bone index for each skin bone, kNoBone for a bone it does not have; made once per skeleton
    // name.
    const std::vector<std::uint32_t>& BoneMapping(const TSkeleton& skeleton);

    std::shared_ptr<TMeshImpl> mBase;
    std::vector<TSkinVertexData> mSkin;
    std::vector<TVertex3d> mSkinnedNormalVertices;
    std::vector<TVertexColored> mSkinnedColorVertices;
    bool mHasSkinnedBuffers = false;
    std::vector<TSkinBoneMatrices> mPalette;
    std::map<TString, std::vector<std::uint32_t>> mBoneMappings;
    std::vector<TString> mBoneNames;
};

using TSkinMeshPtr = std::shared_ptr<TSkinMesh>;

// One vertex's influences from the message, at most four and one weight per bone index; false otherwise.
bool ReadSkinVertexData(const TsProtoBuf::Skin_VertexSkinData& message, TSkinVertexData& data);
// The influences up to the first zero weight.
void WriteSkinVertexData(const TSkinVertexData& data, TsProtoBuf::Skin_VertexSkinData& message);

}  // namespace TS50
