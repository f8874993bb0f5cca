/*
 * Loads a model file in three steps: read all bytes, parse them into one message, then convert its
 * groups into the container's lists. Process drives the steps and records the outcome in the load
 * state, so a finished or failed load is not repeated. Conversion order matters, because models
 * look up their meshes by name in the asset cache.
 */
#include "core/model/p3dfile.h"

#include <climits>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/model/skeletalanimation.h"
#include "core/model/skinmesh.h"
#include "proto/p3d.pb.h"

namespace TS50 {

namespace {

// The whole file, or false with a log line.
bool ReadModelBytes(const TString& fileName, std::string& bytes) {
    TFile* file = FileOpen(fileName.CStr(), kFileRead);
    if (!file) {
        DebugOut(TString::Format("TP3dFile::Process: cannot open %s", fileName));
        return false;
    }
    const std::uint32_t size = file->Size();
    // The parser takes an int length.
    if (size > static_cast<std::uint32_t>(INT_MAX)) {
        FileClose(file);
        DebugOut(TString::Format("TP3dFile::Process: %s is too large to be a model file", fileName));
        return false;
    }
    bytes.resize(size);
    // The file is closed before the length check, so a short read does not leak the handle.
    const std::uint32_t read = FileRead(file, bytes.data(), size);
    FileClose(file);
    if (read < size) {
        DebugOut(TString::Printf("TP3dFile::Process: %s read short (%u of %u bytes)", fileName.CStr(), read, size));
        return false;
    }
    return true;
}

}  // namespace

void TP3dFile::RegisterFactories(TAssetManager& manager) {
    // The factory only creates the object; the file is not read until Process runs.
    manager.RegisterFactory("p3d",
                            [](const TString& fileName) -> TAssetPtr { return std::make_shared<TP3dFile>(fileName); });
}

bool ParseP3dFile(const std::string& bytes, const TString& fileName, TsProtoBuf::P3dFile& file) {
    // The partial parse accepts absent required fields, which leaves them to the IsInitialized
    // check below. That way a damaged file and an incomplete one get different log lines.
    if (!file.ParsePartialFromString(bytes)) {
        DebugOut(TString::Format("TP3dFile::Process: %s is not a model file (corrupt or truncated)", fileName));
        return false;
    }
    if (!file.IsInitialized()) {
        DebugOut(TString::Format("TP3dFile::Process: %s is not a model file (a required field is missing)", fileName));
        return false;
    }
    return true;
}

bool TP3dFile::Process() {
    if (GetLoadState() != kAssetNotLoaded) return GetLoadState() == kAssetLoaded;
    // An empty name returns false without marking the asset failed, so the state stays not loaded.
    if (GetFileName().IsEmpty()) return false;

    std::string bytes;
    TsProtoBuf::P3dFile file;
    GOOGLE_PROTOBUF_VERIFY_VERSION;
    // Options are stripped only for opening the file; the parser's log lines show the name as it
    // was requested. The || skips parsing when the read failed.
    if (!ReadModelBytes(StripAssetOptions(GetFileName()), bytes) || !ParseP3dFile(bytes, GetFileName(), file)) {
        SetLoadState(kAssetFailed);
        return false;
    }
    Convert(file);
    // The state changes only after Convert, so a container marked loaded has its lists filled.
    SetLoadState(kAssetLoaded);
    return true;
}

void TP3dFile::Convert(const TsProtoBuf::P3dFile& file) {
    const TString baseName = GetBaseName();
    for (const TsProtoBuf::SkeletalAnimation& animation : file.animations()) {
        if (TAnimationPtr made = TSkeletalAnimation::CreateFromProtoBuf(baseName, animation))
            mAnimations.PushBack(made);
    }
    for (const TsProtoBuf::Camera& camera : file.cameras()) {
        if (TCameraPtr made = TCameraImpl::CreateFromProtoBuf(camera)) mCameras.PushBack(made);
    }
    // Meshes and skins first: model parts find them in the asset cache.
    for (const TsProtoBuf::Mesh& mesh : file.meshes()) {
        if (TMeshPtr made = TMeshImpl::CreateFromProtoBuf(baseName, mesh)) mMeshes.PushBack(made);
    }
    for (const TsProtoBuf::Skin& skin : file.skins()) {
        // Skins join the meshes in one list, so model parts can refer to either kind by name.
        if (TMeshPtr made = TSkinMesh::CreateFromProtoBuf(baseName, skin)) mMeshes.PushBack(made);
    }
    for (const TsProtoBuf::Model& model : file.models()) {
        if (TModelPtr made = TSkinnedModel::CreateFromProtoBuf(baseName, model))
            mModels.PushBack(made);
        else
            DebugOut(TString::Printf("TP3dFile::Process: model %s of %s has no skeleton; it is left out",
                                     model.name().c_str(), GetFileName().CStr()));
    }
}

}  // namespace TS50
