#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace host_test {

// A fresh folder for one test, removed with everything in it afterwards.
class TempFolder {
public:
    // Below the system's temporary folder, or below parent (a test that hard-links the built program beside its
    // data wants the build folder's file system).
    TempFolder() : TempFolder(std::filesystem::temp_directory_path()) {}
    explicit TempFolder(const std::filesystem::path& parent) {
        std::string pattern = (parent / "hostproc-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        if (!path_.empty() && !keep_) std::filesystem::remove_all(path_, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    // Leaves the folder and what is in it in place afterwards, for a person to look at.
    void Keep() { keep_ = true; }

private:
    std::string path_;
    bool keep_ = false;
};

inline void WriteFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary);
    out << content;
}

}  // namespace host_test
