#pragma once

#include <cfloat>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/base/mat.h"
#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "core/base/vtlist.h"
#include "core/model/skeletalanimation.h"

namespace TsProtoBuf {
class Skeleton;
class Skeleton_Bone;
}  // namespace TsProtoBuf

namespace TS50 {

class TMesh;

// The posed rotation, translation and scale of a bone hold this in every component when no animation posed the
// bone this frame; the bone then stands in its bind pose.
constexpr float kBoneNotSet = -FLT_MAX;

// One bone of a skeleton. Bone matrices act on column vectors (p' = M p), translation in column 3, and compose as
// parent x child.
struct TBone {
    // world = identity; the posed fields not set.
    TBone(const TString& name, const TString& id, std::int32_t parent, const TMat4& bind);

    // The bone of the message: bind = rotation matrix with the translation in column 3.
    static TBone CreateFromProtoBuf(const TsProtoBuf::Skeleton_Bone& message);
    // Writes the bind matrix back as rotation and translation; a parent of 0 is not written (the default).
    void SaveToProtoBuf(TsProtoBuf::Skeleton_Bone* message) const;

    // world from the parent's world (null for a root) and the pose: the posed rotation, scale (children only) and
    // translation when translation.x is set, else the bind matrix.
    void UpdateWorldTransform(const TBone* parentBone);

    TMat4 world;
    TVec4 rotation;
    TVec3 translation;
    TVec3 scale;
    TMat4 bind;           // relative to the parent
    TString name;         // skin meshes address bones by it
    TString id;           // animation channels and attachments address bones by it
    std::int32_t parent;  // index in the skeleton, -1 for a root
};

// A bone hierarchy, every parent before its children. Each skinned model poses its own copy. Main thread only.
class TSkeleton : public std::enable_shared_from_this<TSkeleton> {
public:
    // Stands in its bind pose once made. A parent index outside the bones, or one that does not come before its
    // child (the bone itself or a later one), is taken as -1 (a root), with a log line.
    TSkeleton(const TString& name, std::vector<TBone> bones);
    TSkeleton(const TSkeleton& other) = default;
    virtual ~TSkeleton() = default;

    static std::shared_ptr<TSkeleton> CreateFromProtoBuf(const TsProtoBuf::Skeleton& message);
    void SaveToProtoBuf(TsProtoBuf::Skeleton* message) const;

    // Poses every bone from the playing instances, weighted: translations and scales are averaged by weight and
    // the weighted sum of rotations is normalised. A bone no instance moves falls back to its bind pose.
    void Pose(const TVtList<T3dAnimationInstancePtr>& instances);
    // World matrices of all bones, parents first.
    void UpdateWorldTransforms();
    // Draws one part of a skinned model with the renderer's current effect. A mesh attached to a bone (the
    // attachment names its id) is drawn with the bone's world matrix before the renderer's world matrix; a skin
    // mesh is first skinned with this skeleton's bones.
    void DrawMesh(TMesh& mesh, const TString& attachment) const;

    const TString& GetName() const { return mName; }
    const std::vector<TBone>& GetBones() const { return mBones; }
    // The index of the bone of that name or id (the last such bone); -1 when there is none.
    std::int32_t FindBoneByName(const TString& name) const;
    std::int32_t FindBoneById(const TString& id) const;

private:
    TString mName;
    std::vector<TBone> mBones;
    std::map<TString, unsigned> mBonesByName;
    std::map<TString, unsigned> mBonesById;
};

using TSkeletonPtr = std::shared_ptr<TSkeleton>;

}  // namespace TS50
