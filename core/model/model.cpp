/*
 * Finds models by their "file<model>" name, draws them part by part and converts them to and from
 * protobuf messages. TModel::Load takes the model out of a loaded container or hands out a proxy,
 * which looks the model up on first use and passes calls on to it. Drawing works on the part list
 * the caller passes in, not on the model's own. Building a model from a message needs its meshes
 * in the asset cache already, because parts find them there by name.
 */
#include "core/model/model.h"

#include "core/asset/assetmanager.h"
#include "core/base/debuglog.h"
#include "core/model/containerfile.h"
#include "core/model/skeleton.h"
#include "core/render/effect.h"
#include "core/render/effectconvert.h"
#include "core/render/renderer.h"
#include "proto/p3d.pb.h"

namespace TS50 {

namespace {

const TMat4 kIdentity;

// Sets the world matrix for the parts and restores the renderer's own on leaving.
class TWorldMatrixScope {
public:
    explicit TWorldMatrixScope(const TMat4& world) : mRenderer(*TRenderer::Instance()) {
        // The read must come before the set, since the destructor puts back what is saved here.
        mRenderer.GetWorldMatrix(mSaved);
        mRenderer.SetWorldMatrix(world);
    }
    ~TWorldMatrixScope() { mRenderer.SetWorldMatrix(mSaved); }
    TWorldMatrixScope(const TWorldMatrixScope&) = delete;
    TWorldMatrixScope& operator=(const TWorldMatrixScope&) = delete;

private:
    TRenderer& mRenderer;
    TMat4 mSaved;
};

}  // namespace

// A proxy goes through GetRealModel here, so asking it for an id other than its own or these two
// can load its container on the spot.
bool TModel::IsKindOf(TClassId id) const {
    if (id == ClassId() || id == TAsset::ClassId()) return true;
    const TModelPtr real = GetRealModel();
    return real && real->IsKindOf(id);
}

TModelPtr TModel::Load(const TString& name, bool loadNow) {
    const std::int32_t open = name.FindChar('<', TStringFlags(TStringFlags::kBackwards));
    const std::int32_t close = name.FindChar('>', TStringFlags(TStringFlags::kBackwards));
    // For "a.p3d<b>" open is 5 and close is 7, so the file is "a.p3d" and the model is the one
    // character from 6, "b". A missing '>', or one before the last '<', is caught by close < open.
    if (open < 0 || close < open) return nullptr;
    const TContainerFilePtr container = TContainerFile::Load(name.Substring(0, open), loadNow);
    if (!container) return nullptr;
    if (container->GetLoadState() == kAssetLoaded)
        return container->FindModel(name.Substring(open + 1, close - open - 1));
    // A container that has already failed gets a proxy here too; its first lookup then fails.
    if (!loadNow) return std::make_shared<TProxyModel>(container, name);
    return nullptr;
}

TMat4 TModel::GetIndexedMatrix(unsigned index, const TAnimationInstances& instances) {
    (void)index;
    (void)instances;
    return TMat4();
}

bool TVtListLess<TModel::TModelMeshData>::operator()(const TModel::TModelMeshData& a,
                                                     const TModel::TModelMeshData& b) const {
    // Parts without a mesh sort first and two of them count as equal, which keeps the order strict
    // and the name comparison off null pointers.
    if (!a.mesh || !b.mesh) return !a.mesh && b.mesh;
    return a.mesh->GetName() < b.mesh->GetName();
}

TModelImpl::TModelImpl(const TString& name, const TMeshDataList& parts, const TMat4& transform)
    : TModel(name), mParts(parts), mTransform(transform) {
    SetLoadState(kAssetLoaded);
}

void TModelImpl::Draw(const TVtList<TModelMeshData>& parts, const TAnimationInstances& instances, const TMat4& world) {
    (void)instances;
    TRenderer* renderer = TRenderer::Instance();
    TWorldMatrixScope scope(world);
    for (auto it = parts.Begin(); it != parts.End(); ++it) {
        // The effect is set even for a part without a mesh, so such a part can still decide which
        // effect stays current after the loop.
        renderer->SetEffect(it->effect);
        if (it->mesh) it->mesh->Draw();
    }
}

TModel::TModelMeshData* TModelImpl::FindMeshData(const TString& meshName) {
    return FindPartByMeshName(mParts, meshName);
}

void TModelImpl::SaveToProtoBuf(TsProtoBuf::Model& message) {
    message.set_name(GetName().CStr());
    Mat4ToProto(GetTransform(), *message.mutable_transform());
    for (auto it = mParts.Begin(); it != mParts.End(); ++it) {
        if (!it->mesh) continue;
        TsProtoBuf::Model_MeshData* part = message.add_mesh_data();
        part->set_mesh(it->mesh->GetName().CStr());
        part->set_flag(it->flag);
        part->set_bone(it->name.CStr());
        if (it->effect) it->effect->SaveToProtoBuf(*part->mutable_effect());
    }
}

// Posing works on the model's copy, so the skeleton object passed in is not the one that Draw
// poses.
TSkinnedModel::TSkinnedModel(const TString& name, const std::shared_ptr<TSkeleton>& skeleton,
                             const TMeshDataList& parts, const TMat4& transform)
    : TModelImpl(name, parts, transform), mSkeleton(skeleton ? std::make_shared<TSkeleton>(*skeleton) : nullptr) {}

std::shared_ptr<TSkinnedModel> TSkinnedModel::CreateFromProtoBuf(const TString& baseName,
                                                                 const TsProtoBuf::Model& message) {
    if (!message.has_skeleton()) return nullptr;
    const TString name(message.name().c_str());
    auto model =
        std::make_shared<TSkinnedModel>(name, TSkeleton::CreateFromProtoBuf(message.skeleton()),
                                        BuildMeshDataList(baseName, message), Mat4FromProto(message.transform()));
    // Without an asset manager the model is still returned, but uncached and without parts, as the
    // mesh lookups need the manager too.
    if (TAssetManager* manager = GetAssetManager()) manager->AddAsset(baseName + "<" + name + ">", model, false);
    return model;
}

void TSkinnedModel::Draw(const TVtList<TModelMeshData>& parts, const TAnimationInstances& instances,
                         const TMat4& world) {
    if (!mSkeleton) {
        TModelImpl::Draw(parts, instances, world);
        return;
    }
    // Instances of one model share this skeleton, so it is posed again for each draw. The world
    // transforms are updated after the pose and before any mesh is drawn with them.
    mSkeleton->Pose(instances);
    mSkeleton->UpdateWorldTransforms();
    TRenderer* renderer = TRenderer::Instance();
    TWorldMatrixScope scope(world);
    for (auto it = parts.Begin(); it != parts.End(); ++it) {
        renderer->SetEffect(it->effect);
        if (it->mesh) mSkeleton->DrawMesh(*it->mesh, it->name);
    }
}

void TSkinnedModel::SaveToProtoBuf(TsProtoBuf::Model& message) {
    if (mSkeleton) mSkeleton->SaveToProtoBuf(message.mutable_skeleton());
    TModelImpl::SaveToProtoBuf(message);
}

TProxyModel::TProxyModel(std::shared_ptr<TContainerFile> container, const TString& name)
    : TModel(name), mContainer(std::move(container)) {}

bool TProxyModel::Process() {
    DebugOut("TProxyModel::Process : TProxyModels should never try to load.");
    return false;
}

TModelPtr TProxyModel::GetRealModel() const {
    // A proxy being destroyed answers nothing.
    if (weak_from_this().expired()) return nullptr;
    return Resolve();
}

// The proxy's load state remembers the lookup: once loaded or failed, later calls return at the
// first two checks and do not touch the container. The container is loaded only if nobody has
// tried yet; if it is not loaded after that, the proxy is marked failed. The method is const so
// that const queries can use it, hence the mutable result and the cast for the state.
TModelPtr TProxyModel::Resolve() const {
    auto* self = const_cast<TProxyModel*>(this);
    if (GetLoadState() == kAssetFailed) return nullptr;
    if (GetLoadState() == kAssetLoaded) return mResolved;
    if (mContainer->GetLoadState() == kAssetNotLoaded) mContainer->LoadNow();
    if (mContainer->GetLoadState() == kAssetLoaded) {
        mResolved = mContainer->FindModel(ExtractSubAssetName(GetName()));
        self->SetLoadState(mResolved ? kAssetLoaded : kAssetFailed);
        return mResolved;
    }
    self->SetLoadState(kAssetFailed);
    return nullptr;
}

// The returned reference outlives the local pointer because mResolved keeps the real model alive.
const TMat4& TProxyModel::GetTransform() {
    const TModelPtr real = Resolve();
    return real ? real->GetTransform() : kIdentity;
}

void TProxyModel::Draw(const TVtList<TModelMeshData>& parts, const TAnimationInstances& instances, const TMat4& world) {
    if (const TModelPtr real = Resolve()) real->Draw(parts, instances, world);
}

// After a successful lookup this is the real model's own list, so changes made through it reach
// everyone using that model.
TModel::TMeshDataList& TProxyModel::GetMeshDataList() {
    const TModelPtr real = Resolve();
    return real ? real->GetMeshDataList() : mNoParts;
}

TModel::TModelMeshData* TProxyModel::FindMeshData(const TString& meshName) {
    const TModelPtr real = Resolve();
    return real ? real->FindMeshData(meshName) : nullptr;
}

void TProxyModel::SaveToProtoBuf(TsProtoBuf::Model& message) {
    if (const TModelPtr real = Resolve()) real->SaveToProtoBuf(message);
}

TModel::TModelMeshData* FindPartByMeshName(TModel::TMeshDataList& parts, const TString& meshName) {
    for (auto it = parts.Begin(); it != parts.End(); ++it)
        if (it->mesh && it->mesh->GetName() == meshName) return &*it;
    return nullptr;
}

TModel::TMeshDataList BuildMeshDataList(const TString& baseName, const TsProtoBuf::Model& message) {
    TModel::TMeshDataList parts;
    for (const TsProtoBuf::Model_MeshData& entry : message.mesh_data()) {
        TMeshPtr mesh = FindMeshAsset(baseName + "<" + entry.mesh().c_str() + ">");
        // A mesh that is not cached drops its part silently, so a wrong conversion order shows up
        // as missing parts, not as an error.
        if (!mesh) continue;
        TModel::TModelMeshData part(std::move(mesh));
        if (entry.has_effect()) part.effect = TEffect::CreateFromProtoBuf(baseName, entry.effect());
        part.flag = entry.flag();
        parts.PushBack(part);
    }
    return parts;
}

TMeshPtr FindMeshAsset(const TString& name) {
    TAssetManager* manager = GetAssetManager();
    return manager ? AssetCast<TMesh>(manager->FindAsset(name)) : nullptr;
}

}  // namespace TS50
