#pragma once

#include <memory>

#include "core/asset/asset.h"
#include "core/base/tstring.h"

namespace TS50 {

// A model of a model file (its drawable parts and skeleton), named as in its file. Its container owns it; the asset
// manager reaches it under "file<name>". Held by shared pointer.
class TModel : public TAsset {
    TS_DECLARE_CLASS(TModel, TAsset)

    explicit TModel(const TString& name) : mName(name) {}

    const TString& GetName() const { return mName; }

private:
    TString mName;
};

using TModelPtr = std::shared_ptr<TModel>;

}  // namespace TS50
