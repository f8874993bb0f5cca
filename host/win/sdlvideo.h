#pragma once

// SDL's video subsystem for the windowing layer: started on first use and kept for the process (SDL counts starts,
// so other users may start and stop it around ours). The first thread to start it reads SDL's events.
namespace host {

// False, with the reason logged once, when SDL video cannot start.
bool EnsureVideo();

}  // namespace host
