// The test-harness module the engine offers its command line to before reading it (export "TestHook"). With
// BRASSMOOR_HARNESS_OPTIONS set, its "key=value&key=value" pairs join the line's "options=" pairs, so a walk is
// switched on for the shipped program, started the way a player starts it. Without the variable it changes nothing.
#include <cstdlib>
#include <string>

namespace {
// The engine keeps the pointer for the whole run.
std::string gLine;
}  // namespace

extern "C" __attribute__((visibility("default"))) void TestHook(char** commandLine) {
    const char* options = std::getenv("BRASSMOOR_HARNESS_OPTIONS");
    if (!commandLine || !options || !*options) return;
    std::string line = *commandLine ? *commandLine : "";
    const std::string key = "options=";
    const std::size_t at = line.find(key);
    if (at == std::string::npos) {
        line += (line.empty() ? "" : " ") + key + options;
    } else {
        line.insert(at + key.size(), std::string(options) + "&");
    }
    gLine = line;
    *commandLine = gLine.data();
}
