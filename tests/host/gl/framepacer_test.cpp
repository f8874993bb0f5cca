/*
 * Checks on a live GL context that a FramePacer holds the caller at the end of a frame until the
 * frame before it has finished drawing. The fixture opens a window, loads the GL functions through
 * it and leaves one blended full-screen program bound, so the test needs nothing but draw calls to
 * make slow frames. The test puts its own fence behind the first frame and looks at it after the
 * second has been submitted.
 */
#include "host/gl/framepacer.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/video/glwindow.h"

namespace host::gl {
namespace {

// A single triangle reaching out to 3 covers the whole -1 to 1 clip square; its corners come from
// gl_VertexID, so no vertex buffer is needed.
const char* const kVertex = R"(#version 330 core
const vec2 kCorners[3] = vec2[3](vec2(-1.0, -1.0), vec2(3.0, -1.0), vec2(-1.0, 3.0));
void main() { gl_Position = vec4(kCorners[gl_VertexID], 0.0, 1.0); }
)";
const char* const kFragment = R"(#version 330 core
out vec4 fragColor;
void main() { fragColor = vec4(1.0, 1.0, 1.0, 0.02); }
)";

// A plain GL window with a program that covers it with a faint blended colour.
class FramePacerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The final 0 keeps a driver that is already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window_ = video::GlWindow::Open("pacer test", 256, 256, true, true);
        ASSERT_TRUE(window_);
        ASSERT_TRUE(
            gl_.Load([](void* w, const char* name) { return static_cast<video::GlWindow*>(w)->GetProcAddress(name); },
                     window_.get()));
        // Without a swap interval SwapBuffers does not wait for the display, which could otherwise
        // hide a missing wait in the pacer.
        window_->SetSwapInterval(0);
        program_ = gl_.CreateProgram();
        for (auto [kind, source] : {std::pair{GL_VERTEX_SHADER, kVertex}, std::pair{GL_FRAGMENT_SHADER, kFragment}}) {
            GLuint shader = gl_.CreateShader(kind);
            gl_.ShaderSource(shader, 1, &source, nullptr);
            gl_.CompileShader(shader);
            gl_.AttachShader(program_, shader);
            // An attached shader is only marked for deletion here and goes away with the program.
            gl_.DeleteShader(shader);
        }
        gl_.LinkProgram(program_);
        gl_.UseProgram(program_);
        // A core profile draws only with a vertex array bound, even when the shader reads no
        // attributes.
        gl_.GenVertexArrays(1, &vao_);
        gl_.BindVertexArray(vao_);
        gl_.Enable(GL_BLEND);
        gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    }
    void TearDown() override {
        // TearDown also runs after a failed SetUp, when gl_ may hold no loaded functions.
        if (!window_) return;
        gl_.DeleteVertexArrays(1, &vao_);
        gl_.DeleteProgram(program_);
    }

    // Enough blended overdraw that the software renderer is still drawing when the calls return.
    void DrawHeavyFrame() {
        gl_.Clear(GL_COLOR_BUFFER_BIT);
        // 400 layers of 256 by 256 pixels come to about 26 million blended pixels a frame.
        for (int i = 0; i < 400; ++i) gl_.DrawArrays(GL_TRIANGLES, 0, 3);
        window_->SwapBuffers();
    }

    std::unique_ptr<video::GlWindow> window_;
    Functions gl_;
    GLuint program_ = 0, vao_ = 0;
};

TEST_F(FramePacerTest, EndingAFrameWaitsForTheOneBeforeIt) {
    FramePacer pacer(gl_);
    DrawHeavyFrame();
    GLsync firstFrame = gl_.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    pacer.FrameSubmitted();
    DrawHeavyFrame();
    pacer.FrameSubmitted();
    // Polled, not waited for: ending the second frame must already have waited for the first.
    const GLenum state = gl_.ClientWaitSync(firstFrame, 0, 0);
    EXPECT_TRUE(state == GL_ALREADY_SIGNALED || state == GL_CONDITION_SATISFIED) << std::hex << state;
    gl_.DeleteSync(firstFrame);
    pacer.Forget();
}

}  // namespace
}  // namespace host::gl
