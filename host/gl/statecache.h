#pragma once

#include <array>
#include <cstdint>

#include "host/gl/functions.h"

namespace host::gl {

// The GL state the device changes, remembered so that a value already set is not sent again. Main thread only;
// everything that changes these states must go through the cache (or call Invalidate afterwards).
class StateCache {
public:
    explicit StateCache(const Functions& gl) : gl_(gl) { Invalidate(); }

    void Invalidate();

    void Enable(GLenum cap, bool on);  // GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST
    void BlendFunc(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha);
    void BlendEquation(GLenum rgb, GLenum alpha);
    void BlendColor(const std::array<float, 4>& color);
    void ColorMask(std::uint32_t rgbaBits);  // bit 0 red .. bit 3 alpha
    void DepthMask(bool on);
    void DepthFunc(GLenum func);
    void CullFace(GLenum face);
    void PolygonMode(GLenum mode);
    void Viewport(int x, int y, int width, int height);
    // The next Viewport is sent whatever it is.
    void ForgetViewport() { viewport_.fill(-1); }
    void DepthRange(float nearZ, float farZ);
    void Scissor(int x, int y, int width, int height);
    void UseProgram(GLuint program);
    void BindTexture(int unit, GLenum target, GLuint texture);
    void BindSampler(int unit, GLuint sampler);
    void BindDrawFramebuffer(GLuint framebuffer);
    void BindArrayBuffer(GLuint buffer);
    void ActiveTexture(int unit);

    // Forget a deleted texture so that a reused name is bound again.
    void ForgetTexture(GLuint texture);

    static constexpr int kUnits = 4;

private:
    enum Cap { kBlend, kDepthTest, kCullFace, kScissorTest, kCapCount };
    static int CapIndex(GLenum cap);

    const Functions& gl_;
    std::array<int, kCapCount> caps_{};
    std::array<GLenum, 4> blendFunc_{};
    std::array<GLenum, 2> blendEquation_{};
    std::array<float, 4> blendColor_{};
    std::uint32_t colorMask_ = 0;
    int depthMask_ = -1;
    GLenum depthFunc_ = 0;
    GLenum cullFace_ = 0;
    GLenum polygonMode_ = 0;
    std::array<int, 4> viewport_{};
    std::array<float, 2> depthRange_{};
    std::array<int, 4> scissor_{};
    GLuint program_ = 0;
    int activeUnit_ = -1;
    std::array<std::array<GLuint, 2>, kUnits> textures_{};  // per unit: 2D, cube
    std::array<GLuint, kUnits> samplers_{};
    GLuint drawFramebuffer_ = 0;
    GLuint arrayBuffer_ = 0;
};

}  // namespace host::gl
