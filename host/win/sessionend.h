#pragma once

// The ways a session ends under the program other than through its windows: a hang-up and the loss of the display.
// A quit signal (SIGTERM, SIGINT) reaches the program through SDL as SDL_QUIT, which the translator turns into
// WM_ENDSESSION.
namespace host {

// Runs when the connection to the X display is lost, before the program ends; it runs once, on the thread that
// made the call that found the loss (the thread that reads SDL's events), inside that call and possibly with the
// windowing layer's lock held. It must therefore make no call that reaches the windowing layer, SDL's video, GL or
// the display, nor wait for the main loop; what it does is the last thing the process does. Null: none.
using DisplayLostHandler = void (*)();
void SetDisplayLostHandler(DisplayLostHandler handler);

// Called by the thread that starts SDL's video, once it has started. A hang-up (SIGHUP: the terminal closed, the
// session ended) is then taken as SIGTERM, unless the program was started with SIGHUP ignored (nohup). On X, the
// loss of the display then runs the handler above and ends the process with exit code 1, as Xlib's own handler
// would, but without the process's exit handlers.
void WatchSessionEnd(const char* videoDriver);

}  // namespace host
