/*
 * Deforms a mesh on the CPU so that it follows a skeleton. CreateFromProtoBuf reads the
 * influences, base mesh, bone names and inverse bind matrices, and lets IsWellFormed reject a skin
 * whose indices do not fit together, because the skinning loops index without checks. UpdateSkin
 * maps bone names to the skeleton's bones, computes a palette of matrices and rewrites the skinned
 * vertices from the unchanged base mesh. Draw sends those vertices with the base mesh's indices,
 * so UpdateSkin has to run first for a new pose to show.
 */
#include "core/model/skinmesh.h"

#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/model/skeleton.h"
#include "core/render/effectconvert.h"
#include "core/render/renderer.h"
#include "proto/p3d.pb.h"

namespace TS50 {

namespace {

// TransformPoint passes the address of the first element on as a run of floats, so padding in the
// matrix would break it.
static_assert(sizeof(TMat4) == 16 * sizeof(float), "a matrix is sixteen floats in row order");

// The column-vector product m p.
TVec3 TransformPoint(const TMat4& m, const TVec3& p) { return Vec3TransformPoint3x4(p, &m.m[0].x); }

// The matrices of an influence's bone; the identity for no bone.
const TSkinBoneMatrices& InfluenceMatrices(const std::vector<TSkinBoneMatrices>& palette, std::uint16_t bone) {
    static const TSkinBoneMatrices kBindPose;
    return bone == TSkinVertexData::kNoSkinBone ? kBindPose : palette[bone];
}

// Calls visit(slot) for each influence of the vertex, in order.
template <class Visit>
void ForEachInfluence(const TSkinVertexData& data, Visit visit) {
    // The first zero weight ends the list, so influences must be packed to the front: with weights
    // 0.5, 0, 0.5 only slot 0 is visited.
    for (int i = 0; i < TSkinVertexData::kMaxInfluences && data.weights[i] != 0.0f; ++i) visit(i);
}

std::size_t VertexCount(const TMesh& mesh) {
    return static_cast<std::size_t>(mesh.GetNormalVertexCount() + mesh.GetColorVertexCount());
}

}  // namespace

TSkinMesh::TSkinMesh(const TString& name, std::shared_ptr<TMeshImpl> baseMesh, std::vector<TSkinVertexData> skin,
                     const std::vector<TMat4>& inverseBindMatrices, std::vector<TString> boneNames)
    : TMesh(name), mBase(std::move(baseMesh)), mSkin(std::move(skin)), mBoneNames(std::move(boneNames)) {
    mPalette.resize(inverseBindMatrices.size());
    for (std::size_t i = 0; i < mPalette.size(); ++i) mPalette[i].inverseBind = inverseBindMatrices[i];
    SetLoadState(kAssetLoaded);
}

bool TSkinMesh::IsWellFormed(const TString& name, const TMesh& baseMesh, const std::vector<TSkinVertexData>& skin,
                             std::size_t paletteSize, std::size_t boneNameCount) {
    const std::size_t vertexCount = VertexCount(baseMesh);
    // Surplus skin entries are allowed, missing ones are not, since vertex v reads mSkin[v].
    if (skin.size() < vertexCount) {
        DebugOut(TString::Printf("TSkinMesh : skin %s has skin data for %zu of its %zu vertices", name.CStr(),
                                 skin.size(), vertexCount));
        return false;
    }
    // The bone mapping has one entry per name but is read once per palette entry, so there must be
    // at least as many names as matrices.
    if (boneNameCount < paletteSize) {
        DebugOut(TString::Printf("TSkinMesh : skin %s names %zu bones for %zu inverse bind matrices", name.CStr(),
                                 boneNameCount, paletteSize));
        return false;
    }
    for (std::size_t v = 0; v < vertexCount; ++v) {
        bool fits = true;
        ForEachInfluence(skin[v], [&](int i) {
            // With a palette of 2, bones 0, 1 and kNoSkinBone pass and 2 fails. Slots after the
            // first zero weight are not looked at.
            fits = fits && (skin[v].bones[i] == TSkinVertexData::kNoSkinBone || skin[v].bones[i] < paletteSize);
        });
        if (!fits) {
            DebugOut(TString::Printf("TSkinMesh : skin %s moves vertex %zu by a bone past its %zu bones", name.CStr(),
                                     v, paletteSize));
            return false;
        }
    }
    return true;
}

std::shared_ptr<TSkinMesh> TSkinMesh::CreateFromProtoBuf(const TString& baseName, const TsProtoBuf::Skin& message) {
    const TString name(message.name().c_str());
    std::vector<TSkinVertexData> skin(static_cast<std::size_t>(message.vertex_skin_data_size()));
    for (std::size_t v = 0; v < skin.size(); ++v) {
        if (!ReadSkinVertexData(message.vertex_skin_data(static_cast<int>(v)), skin[v])) {
            DebugOut(
                TString::Printf("TSkinMesh : skin %s gives vertex %zu no influences, more than %d, or a weight "
                                "count that differs from its bone count",
                                name.CStr(), v, TSkinVertexData::kMaxInfluences));
            return nullptr;
        }
    }
    std::shared_ptr<TMeshImpl> base = TMeshImpl::CreateFromProtoBuf(baseName, message.mesh());
    if (!base) {
        DebugOut(TString::Format("TSkinMesh : skin %s has no mesh", name));
        return nullptr;
    }
    std::vector<TString> boneNames;
    boneNames.reserve(static_cast<std::size_t>(message.bones_size()));
    for (const std::string& bone : message.bones()) boneNames.emplace_back(bone.c_str());
    std::vector<TMat4> inverseBinds;
    inverseBinds.reserve(static_cast<std::size_t>(message.inverse_bind_matrices_size()));
    for (const TsProtoBuf::Mat4& matrix : message.inverse_bind_matrices())
        inverseBinds.push_back(Mat4FromProto(matrix));
    if (!IsWellFormed(name, *base, skin, inverseBinds.size(), boneNames.size())) return nullptr;

    auto mesh = std::make_shared<TSkinMesh>(name, std::move(base), std::move(skin), inverseBinds, std::move(boneNames));
    if (TAssetManager* manager = GetAssetManager()) manager->AddAsset(baseName + "<" + name + ">", mesh, false);
    return mesh;
}

void TSkinMesh::SaveSkinToProtoBuf(TsProtoBuf::Skin& message) const {
    message.set_name(GetName().CStr());
    for (const TSkinVertexData& data : mSkin) WriteSkinVertexData(data, *message.add_vertex_skin_data());
    // The base mesh is saved, not the skinned copy, so the current pose does not end up in the
    // message.
    mBase->SaveToProtoBuf(*message.mutable_mesh());
    for (const TString& bone : mBoneNames) message.add_bones(bone.CStr());
    for (const TSkinBoneMatrices& entry : mPalette)
        Mat4ToProto(entry.inverseBind, *message.add_inverse_bind_matrices());
}

void TSkinMesh::CreateSkinnedBuffers() {
    if (mHasSkinnedBuffers) return;
    mHasSkinnedBuffers = true;
    // Whole vertices are copied because skinning later overwrites just the position, and the
    // normal where there is one; the other fields keep the values they get here.
    if (const TVertex3d* vertices = mBase->GetNormalVertices())
        mSkinnedNormalVertices.assign(vertices, vertices + GetNormalVertexCount());
    else if (const TVertexColored* colored = mBase->GetColorVertices())
        mSkinnedColorVertices.assign(colored, colored + GetColorVertexCount());
}

const std::vector<std::uint32_t>& TSkinMesh::BoneMapping(const TSkeleton& skeleton) {
    // Mappings are kept by skeleton name, so the name lookups and the messages about absent bones
    // come once for each name, not with every update.
    auto found = mBoneMappings.find(skeleton.GetName());
    if (found != mBoneMappings.end()) return found->second;
    std::vector<std::uint32_t> mapping(mBoneNames.size(), kNoBone);
    for (std::size_t i = 0; i < mBoneNames.size(); ++i) {
        const std::int32_t bone = skeleton.FindBoneByName(mBoneNames[i]);
        if (bone >= 0)
            mapping[i] = static_cast<std::uint32_t>(bone);
        else
            DebugOut(
                TString::Printf("TSkinMesh : skeleton %s has no bone %s for skin %s; its vertices stay in the "
                                "bind pose",
                                skeleton.GetName().CStr(), mBoneNames[i].CStr(), GetName().CStr()));
    }
    return mBoneMappings.emplace(skeleton.GetName(), std::move(mapping)).first->second;
}

std::size_t TSkinMesh::UpdateBonePalette(const TSkeleton& skeleton) {
    const std::vector<std::uint32_t>& mapping = BoneMapping(skeleton);
    const std::vector<TBone>& bones = skeleton.GetBones();
    for (std::size_t i = 0; i < mPalette.size(); ++i) {
        TSkinBoneMatrices& entry = mPalette[i];
        // Another skeleton of the same name may have fewer bones than the one the mapping was made for.
        if (mapping[i] >= bones.size()) {
            entry.skinning = TMat4();
            entry.normal = TMat4();
            continue;
        }
        // The inverse bind takes a vertex into the bone's space and world brings it out again at
        // the posed place: for an unrotated bone bound at x = 2 and now at x = 5, a vertex at x =
        // 3 goes to 1 and then to 6.
        entry.skinning = Mat4Multiply(bones[mapping[i]].world, entry.inverseBind);
        // The inverse transpose keeps normals perpendicular under uneven scale: doubling x turns
        // the normal (1, 1, 0) into (0.5, 1, 0), still at right angles to the edge (1, -1, 0),
        // which becomes (2, -1, 0). Transposing also moves the translation out of column 3, so
        // TransformPoint adds none to a normal.
        entry.normal = entry.skinning.Inverse().Transposed();
    }
    return mPalette.size();
}

void TSkinMesh::UpdateSkin(const TSkeleton& skeleton) {
    // The buffers come first because their sizes drive the loops, and the palette must be up to
    // date before a vertex is moved. At most one buffer is filled, so at most one loop does work.
    CreateSkinnedBuffers();
    UpdateBonePalette(skeleton);
    for (std::size_t v = 0; v < mSkinnedNormalVertices.size(); ++v) SkinNormalVertex(v);
    for (std::size_t v = 0; v < mSkinnedColorVertices.size(); ++v) SkinColorVertex(v);
}

void TSkinMesh::SkinNormalVertex(std::size_t v) {
    // Starts from the bind vertex, not the last skinned one, so that poses do not pile up from one
    // update to the next.
    const TVertex3d& bind = mBase->GetNormalVertices()[v];
    const TSkinVertexData& data = mSkin[v];
    TVec3 position, normal;
    ForEachInfluence(data, [&](int i) {
        const TSkinBoneMatrices& entry = InfluenceMatrices(mPalette, data.bones[i]);
        // The weights are used as stored and have to add up to 1 for a true average: x = 4 at 0.75
        // and x = 8 at 0.25 give 3 + 2 = 5.
        position += Vec3Scale(TransformPoint(entry.skinning, bind.position), data.weights[i]);
        TVec3 turned = TransformPoint(entry.normal, bind.normal);
        // Brought to unit length before weighting, so that a scaled bone counts no more than its
        // weight.
        turned.Normalize();
        normal += Vec3Scale(turned, data.weights[i]);
    });
    // A blend of unit vectors is shorter than one: (1, 0, 0) and (0, 1, 0) at half each give a
    // length of about 0.71.
    normal.Normalize();
    mSkinnedNormalVertices[v].position = position;
    mSkinnedNormalVertices[v].normal = normal;
}

void TSkinMesh::SkinColorVertex(std::size_t v) {
    const TVertexColored& bind = mBase->GetColorVertices()[v];
    const TSkinVertexData& data = mSkin[v];
    TVec3 position;
    ForEachInfluence(data, [&](int i) {
        const TVec3 moved =
            TransformPoint(InfluenceMatrices(mPalette, data.bones[i]).skinning, TVec3(bind.x, bind.y, bind.z));
        position += Vec3Scale(moved, data.weights[i]);
    });
    TVertexColored& out = mSkinnedColorVertices[v];
    out.x = position.x;
    out.y = position.y;
    out.z = position.z;
}

void TSkinMesh::Draw() {
    // Until the buffers exist the base mesh draws itself. Buffers made by one of the vertex
    // getters hold the bind pose until UpdateSkin runs.
    if (!mHasSkinnedBuffers) {
        mBase->Draw();
        return;
    }
    if (mBase->GetIndexCount() == 0) return;
    TVertexSet set;
    if (!mSkinnedNormalVertices.empty())
        set.InitKind0(mSkinnedNormalVertices.data(), GetNormalVertexCount());
    else
        set.InitKind1(mSkinnedColorVertices.data(), GetColorVertexCount());
    TRenderer::Instance()->DrawIndexedVertices(mBase->GetPrimitive(), set, mBase->GetIndices(), mBase->GetIndexCount());
}

const TVertex3d* TSkinMesh::GetNormalVertices() {
    CreateSkinnedBuffers();
    return mSkinnedNormalVertices.empty() ? nullptr : mSkinnedNormalVertices.data();
}

const TVertexColored* TSkinMesh::GetColorVertices() {
    CreateSkinnedBuffers();
    return mSkinnedColorVertices.empty() ? nullptr : mSkinnedColorVertices.data();
}

bool ReadSkinVertexData(const TsProtoBuf::Skin_VertexSkinData& message, TSkinVertexData& data) {
    const int count = message.bone_indices_size();
    if (count == 0 || count > TSkinVertexData::kMaxInfluences || message.weights_size() != count) return false;
    // Slots past count are left as they were, so data has to come in with zero weights there for
    // ForEachInfluence to stop.
    for (int i = 0; i < count; ++i) {
        data.bones[i] = static_cast<std::uint16_t>(message.bone_indices(i));
        data.weights[i] = message.weights(i);
    }
    return true;
}

void WriteSkinVertexData(const TSkinVertexData& data, TsProtoBuf::Skin_VertexSkinData& message) {
    // Unused slots are not written, since ReadSkinVertexData takes the length of the lists as the
    // number of influences.
    ForEachInfluence(data, [&](int i) {
        message.add_bone_indices(data.bones[i]);
        message.add_weights(data.weights[i]);
    });
}

}  // namespace TS50
