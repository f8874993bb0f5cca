/*
 * Fills the table of GL function pointers through a loader the caller supplies, and drains GL's
 * error flags into the log.
 */
#include "host/gl/functions.h"

#include <string>

#include "host/os/log.h"

namespace host::gl {

bool Functions::Load(void* (*loader)(void* context, const char* name), void* context) {
    std::string missing;
// A miss doesn't stop the walk, so one log line names all the absent functions, each with its own
// leading space.
#define HOST_GL_LOAD(type, name)                                \
    name = reinterpret_cast<type>(loader(context, "gl" #name)); \
    if (name == nullptr) missing += " gl" #name;
    HOST_GL_FUNCTIONS(HOST_GL_LOAD)
#undef HOST_GL_LOAD
    if (!missing.empty()) {
        Log("GL: missing entry points:%s", missing.c_str());
        return false;
    }
    return true;
}

bool CheckErrors(const Functions& gl, const char* file, int line) {
    bool clean = true;
    // Several flags can be pending, so it reads until GL_NO_ERROR; the cap of 16 ends the loop
    // when GetError keeps failing.
    for (int guard = 0; guard < 16; ++guard) {
        GLenum error = gl.GetError();
        if (error == GL_NO_ERROR) break;
        Log("GL error 0x%x, File %s, Line %d", error, file, line);
        clean = false;
    }
    return clean;
}

}  // namespace host::gl
