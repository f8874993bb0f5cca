#include "host/win/sessionend.h"

#include <errno.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "host/os/log.h"

// Last: Xlib's macros (None, Bool, Status, ...) reach nothing but this file's own code.
#include <X11/Xlib.h>

namespace host {
namespace {

std::atomic<DisplayLostHandler> gDisplayLost{nullptr};
std::thread::id gVideoThread;

// SDL's handler for SIGTERM turns it into SDL_QUIT at the next pump; kill() may be called from a signal handler.
void HangUp(int) {
    const int saved = errno;
    kill(getpid(), SIGTERM);
    errno = saved;
}

// Xlib calls this when the connection to the display breaks, and ends the process itself should it return, so it
// never returns. Nothing here may reach the display again (Xlib would call it anew), SDL's video or GL. exit() is not
// safe either: the exit handlers and static destructors of SDL, the GL driver and the engine would talk to the lost
// display and tear down what other threads still use. So the registered handler commits what the player would lose
// (plain file writes), the streams are flushed and the process ends with _exit. On another thread than the one that
// reads SDL's events the main thread may be half-way through a change of the game's state: nothing is committed.
int DisplayLost(Display* display) {
    static std::atomic<bool> entered{false};
    if (entered.exchange(true)) _exit(1);
    const DisplayLostHandler handler = gDisplayLost.load();
    const bool ownThread = std::this_thread::get_id() == gVideoThread;
    Log("Windowing: the connection to the X display %s is lost; the program ends%s.",
        display ? DisplayString(display) : "", handler && ownThread ? " once the player's progress is committed" : "");
    if (handler && ownThread) handler();
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

void SetDisplayLostHandler(DisplayLostHandler handler) { gDisplayLost.store(handler); }

void WatchSessionEnd(const char* videoDriver) {
    gVideoThread = std::this_thread::get_id();
    struct sigaction current {};
    if (sigaction(SIGHUP, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction hangUp {};
        hangUp.sa_handler = &HangUp;
        sigemptyset(&hangUp.sa_mask);
        hangUp.sa_flags = SA_RESTART;
        sigaction(SIGHUP, &hangUp, nullptr);
    }
    if (videoDriver && std::strcmp(videoDriver, "x11") == 0) XSetIOErrorHandler(&DisplayLost);
}

}  // namespace host
