#pragma once

#include <cstdint>
#include <string>

// The running program's own file and version.
namespace host {

// Absolute path of the program file; empty when it cannot be read.
std::string GetProgramPath();
// Folder of the program file, without a trailing separator; empty when unknown.
std::string GetProgramFolder();

// The program's version, four parts high first, set by the build from the project version.
struct ProgramVersion {
    std::uint16_t major = 0;
    std::uint16_t minor = 0;
    std::uint16_t patch = 0;
    std::uint16_t build = 0;
};
ProgramVersion GetProgramVersion();
// The version as "major.minor.patch.build".
std::string GetProgramVersionString();

}  // namespace host
