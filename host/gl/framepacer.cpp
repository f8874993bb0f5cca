#include "host/gl/framepacer.h"

#include "host/os/log.h"

namespace host::gl {
namespace {
// Far longer than any frame; a wait this long means the driver is stuck, and the loop goes on rather than hang.
constexpr GLuint64 kWaitNanoseconds = 2'000'000'000;
}  // namespace

void FramePacer::FrameSubmitted() {
    GLsync fence = gl_.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    gl_.Flush();
    if (previous_ != nullptr) {
        const GLenum result = gl_.ClientWaitSync(previous_, 0, kWaitNanoseconds);
        if ((result == GL_TIMEOUT_EXPIRED || result == GL_WAIT_FAILED) && !timeoutLogged_) {
            Log("GL: the previous frame did not finish in time (0x%x)", result);
            timeoutLogged_ = true;
        }
        gl_.DeleteSync(previous_);
    }
    previous_ = fence;
}

void FramePacer::Forget() {
    if (previous_ != nullptr) gl_.DeleteSync(previous_);
    previous_ = nullptr;
}

}  // namespace host::gl
