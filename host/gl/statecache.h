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
    void ForgetViewport() { s_.viewport.fill(-1); }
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
    enum Cap { kBlend, kDepthTest, kCullFace, kScissorTest, kCapCount };

    // What the cache holds; an entry it does not know holds a value no call sends.
    struct Snapshot {
        std::array<int, kCapCount> caps{};
        std::array<GLenum, 4> blendFunc{};
        std::array<GLenum, 2> blendEquation{};
        std::array<float, 4> blendColor{};
        std::uint32_t colorMask = 0;
        int depthMask = -1;
        GLenum depthFunc = 0;
        GLenum cullFace = 0;
        GLenum polygonMode = 0;
        std::array<int, 4> viewport{};
        std::array<float, 2> depthRange{};
        std::array<int, 4> scissor{};
        GLuint program = 0;
        int activeUnit = -1;
        std::array<std::array<GLuint, 2>, kUnits> textures{};  // per unit: 2D, cube
        std::array<GLuint, kUnits> samplers{};
        GLuint drawFramebuffer = 0;
        GLuint arrayBuffer = 0;
    };
    // For work that must leave no trace: Restore sends GL the saved values again, and sets what the saved cache did
    // not know back to GL's initial value (the objects unbound) and unknown; the viewport and scissor boxes, whose
    // initial values are the window's, are only forgotten then.
    const Snapshot& Save() const { return s_; }
    void Restore(const Snapshot& saved);

private:
    static int CapIndex(GLenum cap);

    const Functions& gl_;
    Snapshot s_;
};

}  // namespace host::gl
