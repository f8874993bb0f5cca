#pragma once

#include <memory>

#include "core/asset/asset.h"
#include "core/base/mat.h"
#include "core/base/tstring.h"
#include "core/base/vtlist.h"
#include "core/model/mesh.h"
#include "core/model/skeletalanimation.h"

namespace TsProtoBuf {
class Model;
}

namespace TS50 {

class TContainerFile;
class TEffect;
class TSkeleton;

// The drawable thing of a model file: a named list of parts, each a mesh with a render effect, optionally posed by a
// skeleton. Loaded models exist only loaded; a caller asking for a model of a file still loading may get a proxy
// that finds the real model on first use. The asset manager reaches a file's model under "file<name>". Held by
// shared pointer.
class TModel : public TAsset {
public:
    static ::TS50::TClassId ClassId() { return ::TS50::MakeClassId(&TModel::ClassId); }
    const char* GetClassName() const override { return "TModel"; }
    // Its own ids; otherwise what the model it stands for (a proxy's) answers.
    bool IsKindOf(TClassId id) const override;
    // Its own ids only.
    bool IsA(TClassId id) const override { return id == ClassId() || id == TAsset::ClassId(); }

    // One drawable part: a mesh, the id of the skeleton bone it is rigidly attached to (empty: not attached), its
    // effect (may be empty) and a flag that is kept but not used for drawing.
    struct TModelMeshData {
        explicit TModelMeshData(std::shared_ptr<TMesh> mesh_) : mesh(std::move(mesh_)) {}

        std::shared_ptr<TMesh> mesh;
        TString name;
        std::shared_ptr<TEffect> effect;
        bool flag = true;
    };
    using TMeshDataList = TVtLinkList<TModelMeshData>;
    using TAnimationInstances = TVtList<T3dAnimationInstancePtr>;

    explicit TModel(const TString& name) : mName(name) {}

    // The model "file<model>" names (the last '<' and '>'): the loaded model, a proxy while the file loads
    // (without loadNow), or empty when the name, the file or the model is wrong.
    static std::shared_ptr<TModel> Load(const TString& name, bool loadNow);

    const TString& GetName() const { return mName; }

    // The model a proxy stands for; empty for a model that is itself real.
    virtual std::shared_ptr<TModel> GetRealModel() const { return nullptr; }
    virtual const TMat4& GetTransform() = 0;
    // Draws the given parts (the model's own or a model instance's copy) under the world matrix, posed by the
    // animation instances; the renderer's world matrix is restored afterwards and the last part's effect stays
    // current.
    virtual void Draw(const TVtList<TModelMeshData>& parts, const TAnimationInstances& instances,
                      const TMat4& world) = 0;
    // The identity for every index.
    virtual TMat4 GetIndexedMatrix(unsigned index, const TAnimationInstances& instances);
    virtual TMeshDataList& GetMeshDataList() = 0;
    // The first part whose mesh has that name (the part's own name plays no role); null when none does.
    virtual TModelMeshData* FindMeshData(const TString& meshName) = 0;
    virtual void SaveToProtoBuf(TsProtoBuf::Model& message) = 0;

private:
    TString mName;
};

using TModelPtr = std::shared_ptr<TModel>;

// Parts are listed in drawing order; a sort orders them by mesh name.
template <>
struct TVtListLess<TModel::TModelMeshData> {
    bool operator()(const TModel::TModelMeshData& a, const TModel::TModelMeshData& b) const;
};

// A model with its parts and transform, fixed after construction.
class TModelImpl : public TModel {
public:
    static ::TS50::TClassId ClassId() { return ::TS50::MakeClassId(&TModelImpl::ClassId); }
    const char* GetClassName() const override { return "TModelImpl"; }
    bool IsKindOf(TClassId id) const override { return id == ClassId() || TModel::IsKindOf(id); }
    bool IsA(TClassId id) const override { return IsKindOf(id); }

    TModelImpl(const TString& name, const TMeshDataList& parts, const TMat4& transform);

    bool Process() override { return GetLoadState() == kAssetLoaded; }
    const TMat4& GetTransform() override { return mTransform; }
    void Draw(const TVtList<TModelMeshData>& parts, const TAnimationInstances& instances, const TMat4& world) override;
    TMeshDataList& GetMeshDataList() override { return mParts; }
    TModelMeshData* FindMeshData(const TString& meshName) override;
    void SaveToProtoBuf(TsProtoBuf::Model& message) override;

private:
    TMeshDataList mParts;
    TMat4 mTransform;
};

// A model posed by its own copy of a skeleton (or by none, when made without one).
class TSkinnedModel final : public TModelImpl {
public:
    static ::TS50::TClassId ClassId() { return ::TS50::MakeClassId(&TSkinnedModel::ClassId); }
    const char* GetClassName() const override { return "TSkinnedModel"; }
    bool IsKindOf(TClassId id) const override { return id == ClassId() || TModelImpl::IsKindOf(id); }
    bool IsA(TClassId id) const override { return IsKindOf(id); }

    TSkinnedModel(const TString& name, const std::shared_ptr<TSkeleton>& skeleton, const TMeshDataList& parts,
                  const TMat4& transform);

    // The model of the message, cached as baseName<name>; its parts use the meshes and skins of the same file,
    // which must be converted first. Empty for a model without a skeleton.
    static std::shared_ptr<TSkinnedModel> CreateFromProtoBuf(const TString& baseName, const TsProtoBuf::Model& message);

    void Draw(const TVtList<TModelMeshData>& parts, const TAnimationInstances& instances, const TMat4& world) override;
    void SaveToProtoBuf(TsProtoBuf::Model& message) override;

    const std::shared_ptr<TSkeleton>& GetSkeleton() const { return mSkeleton; }

private:
    std::shared_ptr<TSkeleton> mSkeleton;
};

// Stands for a model of a file that had not loaded when the model was asked for. Its load state is the state of
// the lookup: not looked up yet, found, or failed (the file failed or has no such model). Until found it draws
// nothing, its transform is the identity and its part list is empty.
class TProxyModel final : public TModel {
public:
    static ::TS50::TClassId ClassId() { return ::TS50::MakeClassId(&TProxyModel::ClassId); }
    const char* GetClassName() const override { return "TProxyModel"; }
    bool IsKindOf(TClassId id) const override { return id == ClassId() || TModel::IsKindOf(id); }
    bool IsA(TClassId id) const override { return IsKindOf(id); }

    // The name is the whole request, "file<model>".
    TProxyModel(std::shared_ptr<TContainerFile> container, const TString& name);

    // Never loaded by the loader: refuses with a log line.
    bool Process() override;
    std::shared_ptr<TModel> GetRealModel() const override;
    // The model, loading the container now when it has not loaded; empty when it failed or has no such model.
    std::shared_ptr<TModel> Resolve() const;

    const TMat4& GetTransform() override;
    void Draw(const TVtList<TModelMeshData>& parts, const TAnimationInstances& instances, const TMat4& world) override;
    TMeshDataList& GetMeshDataList() override;
    TModelMeshData* FindMeshData(const TString& meshName) override;
    void SaveToProtoBuf(TsProtoBuf::Model& message) override;

private:
    std::shared_ptr<TContainerFile> mContainer;
    mutable std::shared_ptr<TModel> mResolved;
    // Handed out while there is no model; the proxy's own, so that no caller's change reaches another's.
    TMeshDataList mNoParts;
};

// The first of the parts whose mesh has that name; null when none does.
TModel::TModelMeshData* FindPartByMeshName(TModel::TMeshDataList& parts, const TString& meshName);

// The parts of the message whose meshes are cached under baseName<mesh>, in order, with their effects and flags;
// parts naming no such mesh are left out.
TModel::TMeshDataList BuildMeshDataList(const TString& baseName, const TsProtoBuf::Model& message);
// The mesh cached under that name; empty when none is, or the asset there is not a mesh.
std::shared_ptr<TMesh> FindMeshAsset(const TString& name);

}  // namespace TS50
