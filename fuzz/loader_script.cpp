#include <cstdint>
#include <string>

#include "core/base/debuglog.h"
#include "core/file/filenames.h"
#include "core/script/assetloader.h"
#include "core/script/script.h"

namespace {

// A Lua string literal of any bytes.
std::string Quoted(const std::uint8_t*& p, const std::uint8_t* end) {
    std::size_t length = p < end ? *p++ % 24 : 0;
    std::string out = "\"";
    for (; length > 0 && p < end; --length) out += "\\" + std::to_string(*p++);
    return out + "\"";
}

}  // namespace

// A loader script built from the fuzzer's bytes: a group of masks, nested tables and atlas groups, and SetFlags
// calls, over a few registered files. It has no loops, so every input ends; what is fuzzed is the loader's walk of
// the group and its name handling, not the Lua language. Every run uses the one script of the process, with the
// game's budgets: making and closing a Lua state took most of a run. The loader puts the globals back after each
// run, so a run does not depend on the ones before it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    static const bool ready = [] {
        InitDebugLog(nullptr);
        static const char kImage[] = "not really a picture";
        static const char kDescription[] = "<anim><img name=\"a.png\" mask=\"../levels/1/x.png\"/></anim>";
        for (const char* name : {"pictures/a.png", "pictures/sub/b.png", "levels/1/x.png", "levels/10/y.jpg"})
            RegisterMemoryFile(name, kImage, sizeof kImage - 1);
        RegisterMemoryFile("pictures/a.xml", kDescription, sizeof kDescription - 1);
        return true;
    }();
    (void)ready;
    // Closed at exit, before the leak check: its budget is held only inside the Lua state, where the check does
    // not look.
    static TScript script;

    const std::uint8_t* p = data;
    const std::uint8_t* end = data + size;
    std::string flags, group = "group = {";
    int open = 0;
    while (p < end) {
        switch (*p++ % 5) {
            case 0:
                group += Quoted(p, end) + ",";
                break;
            case 1:
                group += "{";
                ++open;
                break;
            case 2:
                if (open > 0) {
                    group += "},";
                    --open;
                }
                break;
            case 3:
                group += "AsAtlas{name=" + Quoted(p, end) + ",";
                ++open;
                break;
            default:
                flags += "SetFlags(" + Quoted(p, end) + "," + Quoted(p, end) + ")\n";
                break;
        }
    }
    for (; open > 0; --open) group += "}";
    const std::string text = flags + group + "}\n";
    RegisterMemoryFile("fuzz/loader.lua", text.data(), static_cast<std::uint32_t>(text.size()));
    TAssetLoader loader;
    loader.Setup(script, "fuzz/loader.lua", "group");
    return 0;
}
