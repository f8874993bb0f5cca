/*
 * Poses a bone hierarchy from weighted animation instances and turns the pose into the world
 * matrices that meshes are skinned and drawn with. A new pose needs Pose first, which writes the
 * posed fields of the bones, and then UpdateWorldTransforms, which builds the world matrices from
 * them; DrawMesh reads those matrices and does not refresh them. The constructor turns a parent
 * index that does not point to an earlier bone into -1, and that order is what lets one forward
 * pass over the bones suffice.
 */
#include "core/model/skeleton.h"

#include "core/base/debuglog.h"
#include "core/model/quat.h"
#include "core/model/skinmesh.h"
#include "core/render/effectconvert.h"
#include "core/render/renderer.h"
#include "proto/p3d.pb.h"

namespace TS50 {

namespace {

const TVec4 kRotationNotSet(kBoneNotSet, kBoneNotSet, kBoneNotSet, kBoneNotSet);
const TVec3 kVectorNotSet(kBoneNotSet, kBoneNotSet, kBoneNotSet);

void SetTranslation(TMat4& m, const TVec3& t) {
    m.m[0][3] = t.x;
    m.m[1][3] = t.y;
    m.m[2][3] = t.z;
}

std::int32_t FindIndex(const std::map<TString, unsigned>& map, const TString& key) {
    const auto entry = map.find(key);
    return entry == map.end() ? -1 : static_cast<std::int32_t>(entry->second);
}

}  // namespace

TBone::TBone(const TString& name_, const TString& id_, std::int32_t parent_, const TMat4& bind_)
    : rotation(kRotationNotSet),
      translation(kVectorNotSet),
      scale(kVectorNotSet),
      bind(bind_),
      name(name_),
      id(id_),
      parent(parent_) {}

TBone TBone::CreateFromProtoBuf(const TsProtoBuf::Skeleton_Bone& message) {
    TMat4 bind = QuatToMatrix(Vec4FromProto(message.rotation().value()));
    SetTranslation(bind, Vec3FromProto(message.translation()));
    return TBone(TString(message.name().c_str()), TString(message.id().c_str()), message.parent(), bind);
}

void TBone::SaveToProtoBuf(TsProtoBuf::Skeleton_Bone* message) const {
    message->set_name(name.CStr());
    message->set_id(id.CStr());
    // A message without a parent reads as 0, so leaving 0 out loses nothing, while the -1 of a
    // root is written.
    if (parent != 0) message->set_parent(parent);
    Vec4ToProto(MatrixToQuat(bind), *message->mutable_rotation()->mutable_value());
    Vec3ToProto(TVec3(bind.m[0][3], bind.m[1][3], bind.m[2][3]), *message->mutable_translation());
}

void TBone::UpdateWorldTransform(const TBone* parentBone) {
    // Testing one component is enough because Pose sets or clears rotation, translation and scale
    // together.
    if (translation.x == kBoneNotSet) {
        world = parentBone ? Mat4Multiply(parentBone->world, bind) : bind;
        return;
    }
    TMat4 local = QuatToMatrix(rotation);
    if (parentBone) {
        for (int row = 0; row < 3; ++row) {
            // Scaling the columns makes the scale act before the rotation, along the bone's own
            // axes. It stays in world, so the bone's children inherit it.
            local.m[row][0] *= scale.x;
            local.m[row][1] *= scale.y;
            local.m[row][2] *= scale.z;
        }
    }
    SetTranslation(local, translation);
    world = parentBone ? Mat4Multiply(parentBone->world, local) : local;
}

TSkeleton::TSkeleton(const TString& name, std::vector<TBone> bones) : mName(name), mBones(std::move(bones)) {
    const auto count = static_cast<std::int32_t>(mBones.size());
    for (std::int32_t i = 0; i < count; ++i) {
        TBone& bone = mBones[static_cast<std::size_t>(i)];
        // Both repairs must come before UpdateWorldTransforms below, which uses parent as an index
        // without checking its range.
        if (bone.parent < -1 || bone.parent >= count) {
            DebugOut(
                TString::Printf("TSkeleton: bone %s of %s names parent %d, outside its %d bones; it stands as a root",
                                bone.name.CStr(), mName.CStr(), bone.parent, count));
            bone.parent = -1;
        } else if (bone.parent >= i) {
            // Its world matrix would be built on one not yet made this frame: on itself, it compounds every frame.
            DebugOut(
                TString::Printf("TSkeleton: bone %s of %s names parent %d, which does not come before it (bone %d); it "
                                "stands as a root",
                                bone.name.CStr(), mName.CStr(), bone.parent, i));
            bone.parent = -1;
        }
        mBonesByName[bone.name] = static_cast<unsigned>(i);
        mBonesById[bone.id] = static_cast<unsigned>(i);
    }
    UpdateWorldTransforms();
}

std::shared_ptr<TSkeleton> TSkeleton::CreateFromProtoBuf(const TsProtoBuf::Skeleton& message) {
    std::vector<TBone> bones;
    bones.reserve(static_cast<std::size_t>(message.bones_size()));
    for (const TsProtoBuf::Skeleton_Bone& bone : message.bones()) bones.push_back(TBone::CreateFromProtoBuf(bone));
    return std::make_shared<TSkeleton>(TString(message.name().c_str()), std::move(bones));
}

void TSkeleton::SaveToProtoBuf(TsProtoBuf::Skeleton* message) const {
    message->set_name(mName.CStr());
    for (const TBone& bone : mBones) bone.SaveToProtoBuf(message->add_bones());
}

void TSkeleton::Pose(const TVtList<T3dAnimationInstancePtr>& instances) {
    // Updates each contributing instance once, ahead of the bone loop, rather than once for every
    // bone.
    for (auto it = instances.Begin(); it != instances.End(); ++it) {
        if ((*it)->GetAnimation() && (*it)->GetWeight() != 0.0f) (*it)->Update();
    }
    for (TBone& bone : mBones) {
        TVec4 q;
        TVec3 t, s;
        float w = 0.0f;
        for (auto it = instances.Begin(); it != instances.End(); ++it) {
            T3dAnimationInstance& instance = **it;
            const T3dAnimationPtr animation = AsT3dAnimation(instance.GetAnimation());
            const float weight = instance.GetWeight();
            if (!animation || weight == 0.0f) continue;
            TVec4 rotation;
            TVec3 translation, scale;
            // An instance that does not move this bone adds nothing to w either, so the others
            // keep their full effect: with weights 0.5 and 0.25 and only the second moving the
            // bone, the result is 0.25 * translation / 0.25, its translation unchanged.
            if (!animation->Sample(bone.id, instance.GetTime(), rotation, translation, scale)) continue;
            w += weight;
            QuatAdd(q, QuatScale(weight, rotation));
            t += Vec3Scale(translation, weight);
            s += Vec3Scale(scale, weight);
        }
        // Weights that cancel out, such as 1 and -1, also lead to the bind pose, which keeps the
        // division by w defined.
        if (w != 0.0f) {
            q.Normalize();
            bone.rotation = q;
            // Translations of x = 2 with weight 1 and x = 8 with weight 3 give (2 + 24) / 4 = 6.5.
            // The rotation needs no such division, because normalising already removes the length
            // of the sum.
            t /= w;
            s /= w;
            bone.translation = t;
            bone.scale = s;
        } else {
            bone.rotation = kRotationNotSet;
            bone.translation = kVectorNotSet;
            bone.scale = kVectorNotSet;
        }
    }
}

void TSkeleton::UpdateWorldTransforms() {
    for (TBone& bone : mBones) {
        // The parent's world matrix was already rebuilt in this pass, since a parent has a smaller
        // index than its child.
        const TBone* parent = bone.parent == -1 ? nullptr : &mBones[static_cast<std::size_t>(bone.parent)];
        bone.UpdateWorldTransform(parent);
    }
}

void TSkeleton::DrawMesh(TMesh& mesh, const TString& attachment) const {
    TRenderer* renderer = TRenderer::Instance();
    // An attachment that names no bone gives -1, and the mesh is then drawn as if unattached.
    const std::int32_t bone = attachment.IsEmpty() ? -1 : FindBoneById(attachment);
    TMat4 saved;
    if (bone >= 0) {
        // Bone matrices act on column vectors, the renderer's on row vectors.
        renderer->GetWorldMatrix(saved);
        renderer->SetWorldMatrix(Mat4Multiply(mBones[static_cast<std::size_t>(bone)].world.Transposed(), saved));
    }
    // A skin mesh holds one set of skinned vertices, which another skeleton using the same mesh
    // would overwrite, so it is skinned right before it is drawn.
    if (TSkinMesh* skin = CheckedCast<TSkinMesh>(&mesh)) skin->UpdateSkin(*this);
    mesh.Draw();
    // Puts the previous matrix back so that the next part does not inherit this bone.
    if (bone >= 0) renderer->SetWorldMatrix(saved);
}

std::int32_t TSkeleton::FindBoneByName(const TString& name) const { return FindIndex(mBonesByName, name); }

std::int32_t TSkeleton::FindBoneById(const TString& id) const { return FindIndex(mBonesById, id); }

}  // namespace TS50
