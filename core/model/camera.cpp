/*
 * Builds cameras and converts them to and from protobuf messages. Construction marks a camera
 * loaded, so Process can succeed without any loading step. CreateFromProtoBuf goes through Create
 * and then replaces the matrix.
 */
#include "core/model/camera.h"

#include "core/render/effectconvert.h"
#include "proto/camera.pb.h"

namespace TS50 {

TCamera::TCamera(const TString& name) : mName(name) { SetLoadState(kAssetLoaded); }

TCameraPtr TCamera::Create(const TString& name) { return std::make_shared<TCameraImpl>(name); }

TCameraPtr TCameraImpl::CreateFromProtoBuf(const TsProtoBuf::Camera& message) {
    TCameraPtr camera = Create(TString(message.name().c_str()));
    camera->SetMatrix(Mat4FromProto(message.matrix()));
    return camera;
}

void TCameraImpl::SaveToProtoBuf(TsProtoBuf::Camera* message) const {
    message->set_name(GetName().CStr());
    Mat4ToProto(mMatrix, *message->mutable_matrix());
}

}  // namespace TS50
