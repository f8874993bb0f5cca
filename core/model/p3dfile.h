#pragma once

#include <memory>
#include <string>

#include "core/asset/assetmanager.h"
#include "core/model/containerfile.h"

namespace TsProtoBuf {
class P3dFile;
}

namespace TS50 {

// A ".p3d" model file: one serialised P3dFile message. The load reads the whole file, parses it (every required
// field present) and converts its groups into the container's lists; elements a converter refuses are left out.
// A file that cannot be opened, read or parsed leaves the container failed with empty lists and a log line.
class TP3dFile final : public TContainerFileImpl {
    TS_DECLARE_CLASS(TP3dFile, TContainerFileImpl)

    explicit TP3dFile(const TString& fileName) : TContainerFileImpl(fileName) {}

    // The asset manager's factory for ".p3d".
    static void RegisterFactories(TAssetManager& manager);

    bool Process() override;

private:
    void Convert(const TsProtoBuf::P3dFile& file);
};

// Parses the bytes of a model file into the message; false, with a log line naming the file, when they are not one
// complete P3dFile (corrupt, truncated, or missing a required field).
bool ParseP3dFile(const std::string& bytes, const TString& fileName, TsProtoBuf::P3dFile& file);

}  // namespace TS50
