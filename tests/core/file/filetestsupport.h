#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/file.h"
#include "core/file/filenames.h"
#include "tests/host/os/tempfolder.h"
#include "tools/common/vtpwriter.h"

namespace file_test {

// Test archives come from the archive writer the data tools use; a directory with broken offsets or counts is
// written entry by entry.
using VtpEntry = vtp::DirectoryEntry;
using vtp::PutInt32;

inline std::string VtpDirectory(const std::vector<VtpEntry>& entries, std::int32_t count) {
    return vtp::Directory(entries, count);
}

// A well-formed archive holding the files (name, bytes) in order behind the directory.
inline std::string BuildVtp(const std::vector<std::pair<std::string, std::string>>& files) { return vtp::Build(files); }

// True when the debug log holds a line containing the text.
inline bool LogContains(const std::string& text) {
    std::ifstream in(TS50::GetLogFileName().CStr(), std::ios::binary);
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return log.find(text) != std::string::npos;
}

// A fresh working folder with "assets", and user, common and desktop folders handed to the file layer. The name
// table and exclusion set start empty; the working folder is restored afterwards.
class FileLayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldFolder_ = std::filesystem::current_path();
        ASSERT_FALSE(root_.empty());
        std::filesystem::current_path(root_);
        for (const char* folder : {"assets", "data/user", "data/common", "data/desktop"}) {
            std::filesystem::create_directories(root_ + "/" + folder);
        }
        TS50::SetFileDataFolders(UserFolder().c_str(), CommonFolder().c_str(), (root_ + "/data/desktop").c_str());
        TS50::SetFilePreviewMode(false);
        TS50::SetSetting("activex", "");
        TS50::ClearFileTable();
        TS50::ParseFileExclusions("-*", true);
        TS50::InitDebugLog((root_ + "/log").c_str());
    }

    void TearDown() override {
        TS50::SetSetting("activex", "");
        TS50::InitDebugLog(nullptr);
        TS50::ClearFileTable();
        TS50::ParseFileExclusions("-*", true);
        std::filesystem::current_path(oldFolder_);
    }

    std::string UserFolder() const { return root_ + "/data/user"; }
    std::string CommonFolder() const { return root_ + "/data/common"; }
    std::string DesktopFolder() const { return root_ + "/data/desktop"; }

    // Writes a file below the working folder, making its folders.
    void Write(const std::string& relative, const std::string& content) {
        const std::filesystem::path path = std::filesystem::path(root_) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary);
        out << content;
    }

    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // The whole content of a virtual name read through the file layer; "<missing>" when it does not open.
    static std::string ReadAll(const std::string& name) {
        TS50::TFile* file = TS50::FileOpen(name.c_str(), TS50::kFileRead);
        if (!file) return "<missing>";
        std::string content(file->Size(), '\0');
        content.resize(TS50::FileRead(file, content.data(), static_cast<std::uint32_t>(content.size())));
        TS50::FileClose(file);
        return content;
    }

    host_test::TempFolder rootFolder_;  // removed once the working folder is restored
    std::string root_ = rootFolder_.path();
    std::filesystem::path oldFolder_;
};

}  // namespace file_test
