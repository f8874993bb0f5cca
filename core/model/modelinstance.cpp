/*
 * Gives each placed model its own parts, effects, transform and animation list, while drawing
 * still goes through the shared model. The constructor copies everything from the model once, so
 * later changes to the model's part list do not reach an existing instance.
 */
#include "core/model/modelinstance.h"

#include "core/render/effect.h"

namespace TS50 {

namespace {

// A copy of the effect and of every effect up its parent chain, linked in the same order.
std::shared_ptr<TEffect> CloneChain(const std::shared_ptr<TEffect>& effect) {
    // The walk follows the original parents while link follows the copies, so A with parent B and
    // grandparent C gives A', B', C' in that order. The effect must not be null.
    std::shared_ptr<TEffect> head = effect->Clone();
    std::shared_ptr<TEffect> link = head;
    for (std::shared_ptr<TEffect> parent = effect->GetParent(); parent; parent = parent->GetParent()) {
        std::shared_ptr<TEffect> copy = parent->Clone();
        link->SetParent(copy);
        link = copy;
    }
    return head;
}

}  // namespace

TModelInstancePtr TModelInstance::Create(const TString& reference, bool loadNow) {
    return std::make_shared<TModelInstanceImpl>(TModel::Load(reference, loadNow));
}

TModelInstanceImpl::TModelInstanceImpl(TModelPtr model) : mModel(std::move(model)) {
    if (!mModel) return;
    // For a proxy this call triggers the lookup and may load the file.
    mParts.Append(mModel->GetMeshDataList());
    for (auto it = mParts.Begin(); it != mParts.End(); ++it)
        if (it->effect) it->effect = CloneChain(it->effect);
    mTransform = mModel->GetTransform();
}

// A proxy answers with the whole "file<model>" request, whereas a model made from a file answers
// with its bare name.
const TString& TModelInstanceImpl::GetModelName() const {
    static const TString kNoName;
    return mModel ? mModel->GetName() : kNoName;
}

TMat4 TModelInstanceImpl::GetIndexedMatrix(unsigned index) {
    return mModel ? mModel->GetIndexedMatrix(index, mAnimationInstances) : TMat4();
}

void TModelInstanceImpl::Draw() {
    if (mModel) mModel->Draw(mParts, mAnimationInstances, mTransform);
}

bool TModelInstanceImpl::AddMeshData(const TModel::TModelMeshData& part) {
    // The part's effect is not cloned here, unlike those in the constructor, so it stays shared
    // with the caller.
    if (!part.mesh || FindMeshData(part.mesh->GetName())) return false;
    return mParts.PushBack(part);
}

bool TModelInstanceImpl::RemoveMeshData(const TString& meshName) {
    for (auto it = mParts.Begin(); it != mParts.End(); ++it)
        if (it->mesh && it->mesh->GetName() == meshName) return mParts.Erase(it);
    return false;
}

TModel::TModelMeshData* TModelInstanceImpl::FindMeshData(const TString& meshName) {
    return FindPartByMeshName(mParts, meshName);
}

}  // namespace TS50
