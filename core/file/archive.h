#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/base/tstring.h"
#include "core/file/filenames.h"
#include "host/os/files.h"

namespace TS50 {

// A read-only memory mapping of a whole disk file. Shared by pointer; the last owner unmaps it.
class TFileMapData {
public:
    // Maps the file ("::" in front is dropped, the rest made absolute). False leaves it closed.
    bool Open(const TString& path);
    void Close() { mFile.Close(); }
    const std::uint8_t* GetBase() const { return mFile.Data(); }
    std::size_t GetSize() const { return mFile.Size(); }

private:
    host::MappedFile mFile;
};

// One archive slot: the archive's path as opened and its mapping. Copies share the mapping.
class TFileMapHandler {
public:
    // Stores the path, then maps the file into a new mapping (an earlier one stays with whoever still holds it).
    bool Open(const TString& path);
    void Close() { mMapping.reset(); }
    const std::uint8_t* GetBase() const { return mMapping ? mMapping->GetBase() : nullptr; }
    const TString& GetPath() const { return mPath; }
    const std::shared_ptr<TFileMapData>& GetMapping() const { return mMapping; }

private:
    std::shared_ptr<TFileMapData> mMapping;
    TString mPath;
};

// A file name ending in ".vtp", in any case.
bool IsArchiveName(const std::string& name);
// Mounts the ".vtp" archives of one disk folder in ascending name order, so later archives replace the
// entries of earlier ones. Only names ending in ".vtp" count.
void MountArchives(const TString& folder);
// Reads one archive's directory into the table and maps it into its slot (the same slot again for the same
// path). A file without the "VTPK" magic is skipped silently; entries outside the file are refused and logged.
void OpenArchive(TFileTable& table, const TString& path);

// The mapping and view of an archive slot; null when the slot does not exist or has no view.
std::shared_ptr<TFileMapData> GetArchiveMapping(std::int32_t slot, bool* slotExists = nullptr);

}  // namespace TS50
