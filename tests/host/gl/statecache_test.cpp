#include "host/gl/statecache.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "host/video/glwindow.h"
#include "tests/support/scopedenv.h"

namespace host::gl {
namespace {

// Work between Save and Restore leaves GL as it found it: what the cache knew is sent again, what it did not know
// goes back to GL's initial state (objects unbound), and the cache sends that again the next time it is asked for.
TEST(StateCacheTest, RestorePutsBackWhatTheCacheKnewAndGlsInitialStateForTheRest) {
    // The offscreen driver unless one is chosen already, put back as it was when the case ends.
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    const std::string driverName = chosen ? chosen : "offscreen";
    test_support::ScopedEnv driver("SDL_VIDEODRIVER", driverName.c_str());
    auto window = video::GlWindow::Open("state cache test", 64, 64, true, true);
    ASSERT_TRUE(window);
    Functions gl;
    ASSERT_TRUE(
        gl.Load([](void* w, const char* name) { return static_cast<video::GlWindow*>(w)->GetProcAddress(name); },
                window.get()));
    GLuint textures[2] = {}, buffer = 0, framebuffer = 0;
    gl.GenTextures(2, textures);
    gl.GenBuffers(1, &buffer);
    gl.GenFramebuffers(1, &framebuffer);

    StateCache cache(gl);
    cache.Enable(GL_SCISSOR_TEST, true);
    cache.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    cache.ColorMask(0x7);
    cache.Viewport(1, 2, 30, 40);
    cache.BindTexture(1, GL_TEXTURE_2D, textures[0]);
    const StateCache::Snapshot saved = cache.Save();

    cache.Enable(GL_SCISSOR_TEST, false);
    cache.Enable(GL_BLEND, true);
    cache.BlendFunc(GL_ONE, GL_ONE, GL_ONE, GL_ONE);
    cache.ColorMask(0xF);
    cache.Viewport(0, 0, 5, 5);
    cache.BindTexture(1, GL_TEXTURE_2D, textures[1]);
    cache.BindTexture(0, GL_TEXTURE_2D, textures[1]);
    cache.BindArrayBuffer(buffer);
    cache.BindDrawFramebuffer(framebuffer);
    cache.Restore(saved);

    auto value = [&](GLenum name) {
        GLint v[4] = {};
        gl.GetIntegerv(name, v);
        return v[0];
    };
    EXPECT_EQ(value(GL_SCISSOR_TEST), 1);
    EXPECT_EQ(value(GL_BLEND), 0);
    EXPECT_EQ(value(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(value(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(value(GL_BLEND_DST_ALPHA), GL_ZERO);
    GLint mask[4] = {};
    gl.GetIntegerv(GL_COLOR_WRITEMASK, mask);
    EXPECT_TRUE(mask[0] && mask[1] && mask[2] && !mask[3]);
    GLint viewport[4] = {};
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 30);
    EXPECT_EQ(value(GL_ARRAY_BUFFER_BINDING), 0);
    EXPECT_EQ(value(GL_DRAW_FRAMEBUFFER_BINDING), 0);
    EXPECT_EQ(value(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    EXPECT_EQ(value(GL_TEXTURE_BINDING_2D), static_cast<GLint>(textures[0]));
    gl.ActiveTexture(GL_TEXTURE0);
    EXPECT_EQ(value(GL_TEXTURE_BINDING_2D), 0);
    gl.ActiveTexture(GL_TEXTURE1);

    cache.Enable(GL_BLEND, true);
    cache.BindArrayBuffer(buffer);
    EXPECT_EQ(value(GL_BLEND), 1);
    EXPECT_EQ(value(GL_ARRAY_BUFFER_BINDING), static_cast<GLint>(buffer));

    gl.DeleteFramebuffers(1, &framebuffer);
    gl.DeleteBuffers(1, &buffer);
    gl.DeleteTextures(2, textures);
}

}  // namespace
}  // namespace host::gl
