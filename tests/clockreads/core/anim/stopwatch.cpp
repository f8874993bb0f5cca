// A clock read the check must find: an animation timed by the machine instead of the engine's time.
unsigned StopwatchMs() {
    return static_cast<unsigned>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now().time_since_epoch())
                                     .count());
}
