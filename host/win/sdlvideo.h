#pragma once

#include "host/win/types.h"

// SDL's video subsystem for the windowing layer: started on first use and kept for the process (SDL counts starts,
// so other users may start and stop it around ours). The first thread to start it reads SDL's events.
namespace host {

// False, with the reason logged once, when SDL video cannot start or, with `needGl`, when the GL library cannot be
// loaded. The GL library is loaded once for the process either way; callers that need no GL still get video without it.
bool EnsureVideo(bool needGl = false);

// The pointer in screen coordinates when the program's own input (SendPointerMove and the like, InjectEvent) placed
// it last; false when the device's pointer moved since, or nothing placed it.
bool PlacedPointer(POINT* screen);

}  // namespace host
