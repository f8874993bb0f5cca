#pragma once

#include "core/asset/assetmanager.h"
#include "core/model/containerfile.h"

namespace TS50 {

// A Collada (".dae") model file: an XML document read by the Collada reader into the container's lists. A file
// that cannot be opened, is refused by the XML checks, is not well-formed or has no COLLADA root leaves the
// container failed and empty; a document with bad parts keeps what it could read and ends failed.
class TDaeFile final : public TContainerFileImpl {
    TS_DECLARE_CLASS(TDaeFile, TContainerFileImpl)

    explicit TDaeFile(const TString& fileName) : TContainerFileImpl(fileName) {}

    // The asset manager's factory for ".dae".
    static void RegisterFactories(TAssetManager& manager);

    bool Process() override;
};

}  // namespace TS50
