#pragma once

#include "host/gl/functions.h"

namespace host::gl {

// Keeps the renderer at most one frame behind the CPU. After a frame's last command a fence is set and the work
// is flushed, then the fence of the frame before is waited on: one frame is prepared while the last one is drawn,
// latency stays at one frame, and a driver that queues frames (Mesa's software renderer queues dozens) never
// fills its queue. Main thread only, with the context current.
class FramePacer {
public:
    explicit FramePacer(const Functions& gl) : gl_(gl) {}
    ~FramePacer() { Forget(); }
    FramePacer(const FramePacer&) = delete;
    FramePacer& operator=(const FramePacer&) = delete;

    // Ends a frame: fence, flush, and wait for the previous frame's fence.
    void FrameSubmitted();
    // Drops the pending fence without waiting.
    void Forget();

private:
    const Functions& gl_;
    GLsync previous_ = nullptr;
    bool timeoutLogged_ = false;
};

}  // namespace host::gl
