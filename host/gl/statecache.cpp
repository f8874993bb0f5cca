#include "host/gl/statecache.h"

namespace host::gl {
namespace {
constexpr GLuint kUnknownName = 0xFFFFFFFFu;
}

void StateCache::Invalidate() {
    caps_.fill(-1);
    blendFunc_.fill(0);
    blendEquation_.fill(0);
    blendColor_.fill(-1.0f);
    colorMask_ = 0xFFFFFFFFu;
    depthMask_ = -1;
    depthFunc_ = 0;
    cullFace_ = 0;
    polygonMode_ = 0;
    viewport_.fill(-1);
    depthRange_.fill(-1.0f);
    scissor_.fill(-1);
    program_ = kUnknownName;
    activeUnit_ = -1;
    for (auto& unit : textures_) unit.fill(kUnknownName);
    samplers_.fill(kUnknownName);
    drawFramebuffer_ = kUnknownName;
    arrayBuffer_ = kUnknownName;
}

int StateCache::CapIndex(GLenum cap) {
    switch (cap) {
        case GL_BLEND:
            return kBlend;
        case GL_DEPTH_TEST:
            return kDepthTest;
        case GL_CULL_FACE:
            return kCullFace;
        default:
            return kScissorTest;
    }
}

void StateCache::Enable(GLenum cap, bool on) {
    int& entry = caps_[CapIndex(cap)];
    if (entry == static_cast<int>(on)) return;
    entry = on;
    if (on) {
        gl_.Enable(cap);
    } else {
        gl_.Disable(cap);
    }
}

void StateCache::BlendFunc(GLenum srcRgb, GLenum dstRgb, GLenum srcAlpha, GLenum dstAlpha) {
    std::array<GLenum, 4> wanted{srcRgb, dstRgb, srcAlpha, dstAlpha};
    if (wanted == blendFunc_) return;
    blendFunc_ = wanted;
    gl_.BlendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha);
}

void StateCache::BlendEquation(GLenum rgb, GLenum alpha) {
    if (blendEquation_[0] == rgb && blendEquation_[1] == alpha) return;
    blendEquation_ = {rgb, alpha};
    gl_.BlendEquationSeparate(rgb, alpha);
}

void StateCache::BlendColor(const std::array<float, 4>& color) {
    if (color == blendColor_) return;
    blendColor_ = color;
    gl_.BlendColor(color[0], color[1], color[2], color[3]);
}

void StateCache::ColorMask(std::uint32_t bits) {
    if (bits == colorMask_) return;
    colorMask_ = bits;
    gl_.ColorMask((bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0);
}

void StateCache::DepthMask(bool on) {
    if (depthMask_ == static_cast<int>(on)) return;
    depthMask_ = on;
    gl_.DepthMask(on ? GL_TRUE : GL_FALSE);
}

void StateCache::DepthFunc(GLenum func) {
    if (func == depthFunc_) return;
    depthFunc_ = func;
    gl_.DepthFunc(func);
}

void StateCache::CullFace(GLenum face) {
    if (face == cullFace_) return;
    cullFace_ = face;
    gl_.CullFace(face);
}

void StateCache::PolygonMode(GLenum mode) {
    if (mode == polygonMode_) return;
    polygonMode_ = mode;
    gl_.PolygonMode(GL_FRONT_AND_BACK, mode);
}

void StateCache::Viewport(int x, int y, int width, int height) {
    std::array<int, 4> wanted{x, y, width, height};
    if (wanted == viewport_) return;
    viewport_ = wanted;
    gl_.Viewport(x, y, width, height);
}

void StateCache::DepthRange(float nearZ, float farZ) {
    if (depthRange_[0] == nearZ && depthRange_[1] == farZ) return;
    depthRange_ = {nearZ, farZ};
    gl_.DepthRange(nearZ, farZ);
}

void StateCache::Scissor(int x, int y, int width, int height) {
    std::array<int, 4> wanted{x, y, width, height};
    if (wanted == scissor_) return;
    scissor_ = wanted;
    gl_.Scissor(x, y, width, height);
}

void StateCache::UseProgram(GLuint program) {
    if (program == program_) return;
    program_ = program;
    gl_.UseProgram(program);
}

void StateCache::ActiveTexture(int unit) {
    if (unit == activeUnit_) return;
    activeUnit_ = unit;
    gl_.ActiveTexture(GL_TEXTURE0 + unit);
}

void StateCache::BindTexture(int unit, GLenum target, GLuint texture) {
    GLuint& entry = textures_[unit][target == GL_TEXTURE_CUBE_MAP ? 1 : 0];
    if (entry == texture) return;
    entry = texture;
    ActiveTexture(unit);
    gl_.BindTexture(target, texture);
}

void StateCache::BindSampler(int unit, GLuint sampler) {
    if (samplers_[unit] == sampler) return;
    samplers_[unit] = sampler;
    gl_.BindSampler(unit, sampler);
}

void StateCache::BindDrawFramebuffer(GLuint framebuffer) {
    if (framebuffer == drawFramebuffer_) return;
    drawFramebuffer_ = framebuffer;
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
}

void StateCache::BindArrayBuffer(GLuint buffer) {
    if (buffer == arrayBuffer_) return;
    arrayBuffer_ = buffer;
    gl_.BindBuffer(GL_ARRAY_BUFFER, buffer);
}

void StateCache::ForgetTexture(GLuint texture) {
    for (auto& unit : textures_) {
        for (GLuint& entry : unit) {
            if (entry == texture) entry = kUnknownName;
        }
    }
}

}  // namespace host::gl
