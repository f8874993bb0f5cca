#include <cstddef>
#include <cstdint>
#include <string>

#include "core/anim/anmfile.h"

// The ".anm" reader on arbitrary bytes: every frame it hands out must be whole, and what it reads must survive
// being written and read again.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace TS50;
    TAnmContents contents;
    std::string why;
    if (!ReadAnmFile(data, size, contents, &why)) return 0;
    for (const TAnimationFrame& frame : contents.frames)
        if (frame.width < 0 || frame.height < 0) __builtin_trap();
    const std::string again = WriteAnmFile(contents);
    TAnmContents reread;
    if (!ReadAnmFile(again.data(), again.size(), reread, &why) || reread.frames.size() != contents.frames.size())
        __builtin_trap();
    return 0;
}
