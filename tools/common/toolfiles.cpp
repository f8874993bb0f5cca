/*
 * Reads and writes whole files in binary mode, so line ends pass through unchanged. Both functions
 * return false on failure and describe it through Explain, which lets callers pass a null error.
 * WriteFile replaces what the file held before.
 */
#include "tools/common/toolfiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace toolfiles {

namespace fs = std::filesystem;

namespace {

void Explain(std::string* error, const std::string& what) {
    if (error) *error = what;
}

}  // namespace

bool ReadFile(const std::string& path, std::string* bytes, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Explain(error, "cannot read " + path + ": " + std::strerror(errno));
        return false;
    }
    bytes->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Explain(error, "cannot read " + path);
        return false;
    }
    return true;
}

bool WriteFile(const std::string& path, const void* data, std::size_t size, std::string* error) {
    const fs::path parent = fs::path(path).parent_path();
    std::error_code made;
    // A bare file name has no parent, and there is no folder to make for it, so that case is
    // skipped.
    if (!parent.empty()) fs::create_directories(parent, made);
    if (made) {
        Explain(error, "cannot make the folder " + parent.string() + ": " + made.message());
        return false;
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes the buffer, so a late failure such as a full disk shows in the test below.
    out.close();
    if (!out) {
        Explain(error, "cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace toolfiles
