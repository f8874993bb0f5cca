#pragma once

#include <memory>

#include "core/asset/asset.h"
#include "core/base/tstring.h"

namespace TS50 {

// A mesh of a model file, named as in its file. Its container owns it; the asset manager reaches it under
// "file<name>". Held by shared pointer.
class TMesh : public TAsset {
    TS_DECLARE_CLASS(TMesh, TAsset)

    explicit TMesh(const TString& name) : mName(name) {}

    const TString& GetName() const { return mName; }

private:
    TString mName;
};

using TMeshPtr = std::shared_ptr<TMesh>;

}  // namespace TS50
