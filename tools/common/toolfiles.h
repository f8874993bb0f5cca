#pragma once

#include <cstddef>
#include <string>

// File reading and writing for the data tools: whole files at once, folders made as needed, and a message naming
// the file when something fails.
namespace toolfiles {

// The file's bytes; false, with the reason in error, when it cannot be read.
bool ReadFile(const std::string& path, std::string* bytes, std::string* error = nullptr);

// Writes the bytes, making the file's folders first; false, with the reason in error, when it cannot.
bool WriteFile(const std::string& path, const void* data, std::size_t size, std::string* error = nullptr);
inline bool WriteFile(const std::string& path, const std::string& bytes, std::string* error = nullptr) {
    return WriteFile(path, bytes.data(), bytes.size(), error);
}

}  // namespace toolfiles
