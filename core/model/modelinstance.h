#pragma once

#include <memory>

#include "core/base/mat.h"
#include "core/base/tstring.h"
#include "core/base/vtlist.h"
#include "core/model/model.h"
#include "core/model/skeletalanimation.h"

namespace TS50 {

// One placed use of a model: its own world transform, its own animation instances and its own copy of the model's
// parts, whose effects are private copies, so that an owner can change the look of its instance and play
// animations on it without touching the model or any other instance. The meshes stay shared. Main thread only.
class TModelInstance : public std::enable_shared_from_this<TModelInstance> {
public:
    // An instance of the model "file<model>" names (TModel::Load; a file not loaded yet is loaded now when the
    // parts are copied, unless the model is a proxy of a file that cannot give it). Without a model the instance
    // has no parts and draws nothing.
    static std::shared_ptr<TModelInstance> Create(const TString& reference, bool loadNow);

    virtual ~TModelInstance() = default;

    // The model's name; empty without a model.
    virtual const TString& GetModelName() const = 0;
    // The owner adds and removes the instances that pose the model.
    virtual TVtLinkList<T3dAnimationInstancePtr>& GetAnimationInstances() = 0;
    virtual TMat4& GetTransform() = 0;
    virtual TMat4 GetIndexedMatrix(unsigned index) = 0;
    // Draws the instance's parts through the model with the instance's transform as the world matrix.
    virtual void Draw() = 0;
    // Appends a copy of the part unless a part of the same mesh name is there already (or the part has no mesh).
    virtual bool AddMeshData(const TModel::TModelMeshData& part) = 0;
    // Removes the first part whose mesh has that name; false when none does.
    virtual bool RemoveMeshData(const TString& meshName) = 0;
    virtual TModel::TMeshDataList& GetMeshDataList() = 0;
    // The first part whose mesh has that name, or null.
    virtual TModel::TModelMeshData* FindMeshData(const TString& meshName) = 0;
};

using TModelInstancePtr = std::shared_ptr<TModelInstance>;

class TModelInstanceImpl final : public TModelInstance {
public:
    // Copies the model's parts, each effect chain cloned link by link, and the model's transform.
    explicit TModelInstanceImpl(TModelPtr model);

    const TString& GetModelName() const override;
    TVtLinkList<T3dAnimationInstancePtr>& GetAnimationInstances() override { return mAnimationInstances; }
    TMat4& GetTransform() override { return mTransform; }
    TMat4 GetIndexedMatrix(unsigned index) override;
    void Draw() override;
    bool AddMeshData(const TModel::TModelMeshData& part) override;
    bool RemoveMeshData(const TString& meshName) override;
    TModel::TMeshDataList& GetMeshDataList() override { return mParts; }
    TModel::TModelMeshData* FindMeshData(const TString& meshName) override;

    const TModelPtr& GetModel() const { return mModel; }

private:
    TVtLinkList<T3dAnimationInstancePtr> mAnimationInstances;
    TMat4 mTransform;
    TModelPtr mModel;
    TModel::TMeshDataList mParts;
};

}  // namespace TS50
