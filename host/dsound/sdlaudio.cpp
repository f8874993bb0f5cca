/*
 * Builds the table of SDL audio functions on the first call of Sdl, and reports failed calls and
 * the current driver through it.
 */
#include "host/dsound/sdlaudio.h"

#include "host/dsound/output.h"
#include "host/os/log.h"

namespace host::dsound {

const SdlAudio& Sdl() {
    static const SdlAudio functions;
    return functions;
}

bool CheckSdlAudio(bool ok, const char* call, const char* file, int line) {
    if (!ok) Log("SDL audio: %s failed: %s, File %s, Line %d", call, Sdl().SDL_GetError(), file, line);
    return ok;
}

const char* GetAudioDriverName() { return Sdl().SDL_GetCurrentAudioDriver(); }

}  // namespace host::dsound
