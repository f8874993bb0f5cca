#pragma once

#include <memory>

#include "core/asset/asset.h"
#include "core/base/mat.h"
#include "core/base/tstring.h"

namespace TsProtoBuf {
class Camera;
}

namespace TS50 {

// A named matrix stored in a model file. Cameras belong to their container's camera list and are made loaded;
// they are never registered with the asset manager on their own. Held by shared pointer.
class TCamera : public TAsset {
    TS_DECLARE_CLASS(TCamera, TAsset)

    explicit TCamera(const TString& name);

    // A camera of that name with the identity matrix.
    static std::shared_ptr<TCamera> Create(const TString& name);

    const TString& GetName() const { return mName; }
    bool Process() override = 0;
    virtual const TMat4& GetMatrix() const = 0;
    virtual void SetMatrix(const TMat4& matrix) = 0;
    // Writes the name and the matrix.
    virtual void SaveToProtoBuf(TsProtoBuf::Camera* message) const = 0;

private:
    TString mName;
};

using TCameraPtr = std::shared_ptr<TCamera>;

class TCameraImpl final : public TCamera {
    TS_DECLARE_CLASS(TCameraImpl, TCamera)

    explicit TCameraImpl(const TString& name) : TCamera(name) {}

    // A camera with the message's name and matrix (all zeros when the message has none).
    static TCameraPtr CreateFromProtoBuf(const TsProtoBuf::Camera& message);

    bool Process() override { return GetLoadState() == kAssetLoaded; }
    const TMat4& GetMatrix() const override { return mMatrix; }
    void SetMatrix(const TMat4& matrix) override { mMatrix = matrix; }
    void SaveToProtoBuf(TsProtoBuf::Camera* message) const override;

private:
    TMat4 mMatrix;
};

}  // namespace TS50
