#pragma once

#include <memory>

#include "core/anim/animation.h"
#include "core/asset/asset.h"
#include "core/base/tstring.h"
#include "core/base/vtlist.h"
#include "core/model/camera.h"
#include "core/model/mesh.h"
#include "core/model/model.h"

namespace TS50 {

// The first element of the list whose name equals the given one; empty when none does.
template <class T>
std::shared_ptr<T> FindInList(const TVtList<std::shared_ptr<T>>& list, const TString& name) {
    for (auto it = list.Begin(); it != list.End(); ++it)
        if ((*it)->GetName() == name) return *it;
    return nullptr;
}

// One 3D model file (".p3d" or ".dae") loaded as one asset: it owns the file's cameras, meshes, models and
// animations. The lists hold the strong references; the asset manager caches each element only weakly under
// the container's base name followed by "<" + element name + ">". The load fills the lists once (on the loader
// thread or the caller's) before the state becomes loaded; afterwards they do not change. Every getter and lookup
// first loads a container that has not loaded.
class TContainerFile : public TAsset {
    TS_DECLARE_CLASS(TContainerFile, TAsset)

    // The container of a model file: the cached one, else a new ".p3d" container for a name containing ".p3d"
    // (exact case), else whatever container the asset manager makes of the name. A new container is cached under
    // exactly the name and loaded now (loadNow) or queued. Empty when the name gives no container.
    static std::shared_ptr<TContainerFile> Load(const TString& name, bool loadNow);

    virtual const TString& GetFileName() const = 0;
    virtual TVtLinkList<TCameraPtr>& GetCameras() = 0;
    virtual TVtLinkList<TMeshPtr>& GetMeshes() = 0;
    virtual TVtLinkList<TModelPtr>& GetModels() = 0;
    virtual TVtLinkList<TAnimationPtr>& GetAnimations() = 0;

    // The first element of that name in the list, or empty.
    TCameraPtr FindCamera(const TString& name) { return FindInList(GetCameras(), name); }
    TMeshPtr FindMesh(const TString& name) { return FindInList(GetMeshes(), name); }
    TModelPtr FindModel(const TString& name) { return FindInList(GetModels(), name); }
    TAnimationPtr FindAnimation(const TString& name) { return FindInList(GetAnimations(), name); }
    // Cameras, then meshes, then models, then animations: the first kind with an element of that name wins.
    TAssetPtr FindAny(const TString& name);
    // The element the name between the selector's angle brackets names.
    TAssetPtr FindAnyElement(const TString& selector) override;
};

using TContainerFilePtr = std::shared_ptr<TContainerFile>;

// The container with its lists; the file kinds add the load.
class TContainerFileImpl : public TContainerFile {
    TS_DECLARE_CLASS(TContainerFileImpl, TContainerFile)

    explicit TContainerFileImpl(const TString& fileName) : mFileName(fileName) {}

    const TString& GetFileName() const override { return mFileName; }
    TVtLinkList<TCameraPtr>& GetCameras() override;
    TVtLinkList<TMeshPtr>& GetMeshes() override;
    TVtLinkList<TModelPtr>& GetModels() override;
    TVtLinkList<TAnimationPtr>& GetAnimations() override;

    // The file name without options, element selector or ".dae" / ".p3d" extension: "models/piece.p3d" gives
    // "models/piece". Element names are registered under it.
    TString GetBaseName() const;
    // The cache name of an element: base name + "<" + element name + ">".
    TString ElementAssetName(const TString& elementName) const;
    // Caches every element of the four lists (cameras, meshes, models, animations, each in list order) under its
    // element asset name, without aliases; a later one of the same name replaces an earlier one.
    void RegisterElements();

protected:
    // For the load, which fills the lists directly (the getters would load again).
    TVtLinkList<TCameraPtr> mCameras;
    TVtLinkList<TMeshPtr> mMeshes;
    TVtLinkList<TModelPtr> mModels;
    TVtLinkList<TAnimationPtr> mAnimations;

private:
    void EnsureLoaded();

    TString mFileName;
};

// The element part of a name: the text between its last '<' and its last '>'; empty without a '<', or without
// a '>' after it.
TString ExtractSubAssetName(const TString& name);

}  // namespace TS50
