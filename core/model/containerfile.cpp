/*
 * Finds or makes the container of a model file and lets callers reach its elements by name. Load
 * asks the asset manager's cache first, and otherwise makes a container, caches it and starts its
 * load. The list getters load a container on demand before they hand out a list. Once the lists
 * are filled, RegisterElements puts their elements in the cache under names built from the
 * container's base name.
 */
#include "core/model/containerfile.h"

#include "core/asset/assetmanager.h"
#include "core/model/p3dfile.h"

namespace TS50 {

namespace {

template <class T>
void RegisterList(TAssetManager& manager, const TContainerFileImpl& container,
                  const TVtList<std::shared_ptr<T>>& list) {
    for (auto it = list.Begin(); it != list.End(); ++it)
        manager.AddAsset(container.ElementAssetName((*it)->GetName()), *it, false);
}

}  // namespace

TContainerFilePtr TContainerFile::Load(const TString& name, bool loadNow) {
    TAssetManager* manager = GetAssetManager();
    if (!manager) return nullptr;
    if (TAssetPtr cached = manager->FindAsset(name)) {
        // Only containers are cached under a model file's name.
        if (loadNow && cached->GetLoadState() == kAssetNotLoaded) cached->LoadNow();
        return AssetCast<TContainerFile>(cached);
    }

    // Collada files, and names without a ".p3d", are made by the asset manager's factories.
    TContainerFilePtr container = name.Find(".p3d") >= 0
                                      ? std::make_shared<TP3dFile>(name)
                                      : AssetCast<TContainerFile>(manager->LoadAsset(name, loadNow, false));
    if (!container) return nullptr;

    // The container enters the cache before its load starts, so a lookup of the same name during
    // the load finds this object and does not make a second one. A container that already left the
    // not-loaded state skips the request.
    manager->AddAsset(name, container, false);
    if (container->GetLoadState() == kAssetNotLoaded) container->RequestLoad(loadNow);
    return container;
}

TAssetPtr TContainerFile::FindAny(const TString& name) {
    if (TAssetPtr camera = FindCamera(name)) return camera;
    if (TAssetPtr mesh = FindMesh(name)) return mesh;
    if (TAssetPtr model = FindModel(name)) return model;
    return FindAnimation(name);
}

TAssetPtr TContainerFile::FindAnyElement(const TString& selector) { return FindAny(ExtractSubAssetName(selector)); }

void TContainerFileImpl::EnsureLoaded() {
    // A failed container is not tried again: its getters hand out the lists as the load left them.
    if (GetLoadState() == kAssetNotLoaded) LoadNow();
}

TVtLinkList<TCameraPtr>& TContainerFileImpl::GetCameras() {
    EnsureLoaded();
    return mCameras;
}

TVtLinkList<TMeshPtr>& TContainerFileImpl::GetMeshes() {
    EnsureLoaded();
    return mMeshes;
}

TVtLinkList<TModelPtr>& TContainerFileImpl::GetModels() {
    EnsureLoaded();
    return mModels;
}

TVtLinkList<TAnimationPtr>& TContainerFileImpl::GetAnimations() {
    EnsureLoaded();
    return mAnimations;
}

TString TContainerFileImpl::GetBaseName() const {
    TString name = GetFileName();
    const std::int32_t options = name.FindChar('?');
    if (options >= 0) name = name.Substring(0, options);
    const std::int32_t selector = name.FindChar('<');
    if (selector >= 0) name = name.Substring(0, selector);
    // Options and selector are cut before this, because the extension tests look only at the end
    // of the name. The two tests run one after the other, so "x.p3d.dae" becomes "x.p3d" and then
    // "x".
    if (name.EndsWith(".dae")) name = name.Substring(0, name.Length() - 4);
    if (name.EndsWith(".p3d")) name = name.Substring(0, name.Length() - 4);
    return name;
}

TString TContainerFileImpl::ElementAssetName(const TString& elementName) const {
    return GetBaseName() + "<" + elementName + ">";
}

void TContainerFileImpl::RegisterElements() {
    TAssetManager* manager = GetAssetManager();
    if (!manager) return;
    RegisterList(*manager, *this, mCameras);
    RegisterList(*manager, *this, mMeshes);
    RegisterList(*manager, *this, mModels);
    RegisterList(*manager, *this, mAnimations);
}

TString ExtractSubAssetName(const TString& name) {
    const std::int32_t open = name.FindChar('<', TStringFlags(TStringFlags::kBackwards));
    const std::int32_t close = name.FindChar('>', TStringFlags(TStringFlags::kBackwards));
    if (open < 0 || close < open) return TString("");
    // In "models/piece<Body>" the '<' is at 12 and the '>' at 17, so 4 characters from 13 are
    // taken: "Body".
    return name.Substring(open + 1, close - open - 1);
}

}  // namespace TS50
