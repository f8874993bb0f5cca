/*
 * Loads a Collada file into its container. Process reads the text, parses it, checks the root
 * element and lets a TColladaReader build the cameras, meshes, models and animations, which are
 * then moved into the container's lists and registered by name. Each early exit marks the
 * container as failed first, so the file is not read again.
 */
#include "core/model/daefile.h"

#include <tinyxml.h>

#include <cstring>
#include <string>

#include "core/base/debuglog.h"
#include "core/file/file.h"
#include "core/file/xmlcheck.h"
#include "core/model/daereader.h"

namespace TS50 {

namespace {

// The whole file, unless it cannot be opened (quietly) or is larger than any XML the engine reads.
bool ReadColladaText(const TString& fileName, std::string& text) {
    // The asset name may carry options, which are no part of the path on disk.
    TFile* file = TFile::Create(StripAssetOptions(fileName), kFileRead);
    if (!file) return false;
    const std::uint32_t size = file->Size();
    if (size > kMaxXmlBytes) {
        FileClose(file);
        DebugOut(TString::Printf("ERROR: Collada File %s refused: %u bytes, more than the %u allowed", fileName.CStr(),
                                 size, static_cast<unsigned>(kMaxXmlBytes)));
        return false;
    }
    text.resize(size);
    // The text is cut to the bytes really read, so a short read does not leave zero bytes at its
    // end for the parser.
    text.resize(FileRead(file, text.data(), size));
    FileClose(file);
    return true;
}

}  // namespace

void TDaeFile::RegisterFactories(TAssetManager& manager) {
    manager.RegisterFactory("dae",
                            [](const TString& fileName) -> TAssetPtr { return std::make_shared<TDaeFile>(fileName); });
}

bool TDaeFile::Process() {
    // The work is done once: a later call only reports how the first one ended.
    if (GetLoadState() != kAssetNotLoaded) return GetLoadState() == kAssetLoaded;
    const TString& fileName = GetFileName();
    std::string text;
    TiXmlDocument document;
    if (!ReadColladaText(fileName, text)) {
        SetLoadState(kAssetFailed);
        return false;
    }
    // An empty document is one without a root element, not a malformed one.
    if (!ParseXml(document, text.data(), text.size(), fileName) &&
        document.ErrorId() != TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
        // A document refused for its size or depth is logged by the check already.
        if (document.Error())
            DebugOut(TString::Printf("ERROR: Collada File %s is not well-formed XML (%s, line %d).", fileName.CStr(),
                                     document.ErrorDesc(), document.ErrorRow()));
        SetLoadState(kAssetFailed);
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root) {
        DebugOut(TString::Printf("ERROR: Collada File %s has no root element.", fileName.CStr()));
        SetLoadState(kAssetFailed);
        return false;
    }
    if (std::strcmp(root->Value(), "COLLADA") != 0) {
        DebugOut(TString::Printf("ERROR: Collada File %s missing 'COLLADA' element.", fileName.CStr()));
        SetLoadState(kAssetFailed);
        return false;
    }

    // The reader works on elements owned by the document, so the document has to outlive it.
    TColladaReader reader(GetBaseName(), *root, TString(""));
    mCameras.Append(reader.GetCameras());
    mMeshes.Append(reader.GetMeshes());
    mModels.Append(reader.GetModels());
    mAnimations.Append(reader.GetAnimations());
    // Registering walks the lists, so it comes after they are filled. The state is set last, so
    // whoever sees the container as loaded can also find its elements in the cache.
    RegisterElements();
    SetLoadState(reader.Succeeded() ? kAssetLoaded : kAssetFailed);
    return reader.Succeeded();
}

}  // namespace TS50
