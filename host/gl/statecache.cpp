/*
 * Skips GL calls that would set a value already in force. The shared snapshot s_ mirrors what the
 * context was last told: a setter compares its arguments with the mirror, returns on a match, and
 * otherwise records the new value and calls GL. Invalidate fills the mirror with marker values for
 * unknown state, and Restore replays a saved snapshot through the same setters. Code that changes
 * this state directly through GL leaves the mirror wrong until Invalidate is called.
 */
#include "host/gl/statecache.h"

namespace host::gl {
namespace {
// Zero can't mark an unknown binding, because it is a real one: no texture, no program or the
// default framebuffer.
constexpr GLuint kUnknownName = 0xFFFFFFFFu;

// The on/off entries are ints so that -1 can differ from both 0 and 1; the first Enable or
// DepthMask afterwards therefore reaches GL whichever way it switches.
StateCache::Snapshot Unknown() {
    StateCache::Snapshot s;
    s.caps.fill(-1);
    s.blendFunc.fill(0);
    s.blendEquation.fill(0);
    s.blendColor.fill(-1.0f);
    s.colorMask = 0xFFFFFFFFu;
    s.depthMask = -1;
    s.depthFunc = 0;
    s.cullFace = 0;
    s.polygonMode = 0;
    s.viewport.fill(-1);
    s.depthRange.fill(-1.0f);
    s.scissor.fill(-1);
    s.program = kUnknownName;
    s.activeUnit = -1;
    for (auto& unit : s.textures) unit.fill(kUnknownName);
    s.samplers.fill(kUnknownName);
    s.drawFramebuffer = kUnknownName;
    s.arrayBuffer = kUnknownName;
    return s;
}

// The saved value, or GL's initial one where the saved cache did not know it.
template <typename T>
T Known(const T& saved, const T& unknown, const T& initial) {
    // A saved program of 12 gives 12, while 0xFFFFFFFF gives the initial 0.
    return saved == unknown ? initial : saved;
}

}  // namespace

// Makes no GL call; it only forgets, so that later setters stop relying on the old values.
void StateCache::Invalidate() { s_ = Unknown(); }

// The setters compare with the current s_, so s_ must match the context on entry; if other code
// has changed GL directly, call Invalidate first or needed calls are skipped.
void StateCache::Restore(const Snapshot& saved) {
    const Snapshot unknown = Unknown();
    for (int unit = 0; unit < kUnits; ++unit) {
        BindTexture(unit, GL_TEXTURE_2D, Known(saved.textures[unit][0], kUnknownName, 0u));
        BindTexture(unit, GL_TEXTURE_CUBE_MAP, Known(saved.textures[unit][1], kUnknownName, 0u));
        BindSampler(unit, Known(saved.samplers[unit], kUnknownName, 0u));
    }
    // Comes after the loop because BindTexture moves the active unit.
    ActiveTexture(Known(saved.activeUnit, -1, 0));
    static constexpr GLenum kCaps[kCapCount] = {GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_SCISSOR_TEST};
    // The order of kCaps must match the indices from CapIndex, since saved.caps is read by
    // position. An unknown -1 is not 1 and so switches off, which is GL's initial state for these
    // four.
    for (int i = 0; i < kCapCount; ++i) Enable(kCaps[i], saved.caps[i] == 1);
    const auto func = Known(saved.blendFunc, unknown.blendFunc, {GL_ONE, GL_ZERO, GL_ONE, GL_ZERO});
    BlendFunc(func[0], func[1], func[2], func[3]);
    const auto equation = Known(saved.blendEquation, unknown.blendEquation, {GL_FUNC_ADD, GL_FUNC_ADD});
    BlendEquation(equation[0], equation[1]);
    BlendColor(Known(saved.blendColor, unknown.blendColor, {0.0f, 0.0f, 0.0f, 0.0f}));
    ColorMask(Known(saved.colorMask, unknown.colorMask, 0xFu));
    // An unknown -1 counts as on, GL's initial depth mask.
    DepthMask(saved.depthMask != 0);
    DepthFunc(Known(saved.depthFunc, unknown.depthFunc, static_cast<GLenum>(GL_LESS)));
    CullFace(Known(saved.cullFace, unknown.cullFace, static_cast<GLenum>(GL_BACK)));
    PolygonMode(Known(saved.polygonMode, unknown.polygonMode, static_cast<GLenum>(GL_FILL)));
    const auto range = Known(saved.depthRange, unknown.depthRange, {0.0f, 1.0f});
    DepthRange(range[0], range[1]);
    const auto& v = saved.viewport;
    // GL's initial viewport and scissor box come from the window's size, which isn't known here,
    // so unknown ones are left alone.
    if (v != unknown.viewport) Viewport(v[0], v[1], v[2], v[3]);
    const auto& r = saved.scissor;
    if (r != unknown.scissor) Scissor(r[0], r[1], r[2], r[3]);
    UseProgram(Known(saved.program, kUnknownName, 0u));
    BindDrawFramebuffer(Known(saved.drawFramebuffer, kUnknownName, 0u));
    BindArrayBuffer(Known(saved.arrayBuffer, kUnknownName, 0u));
    // Brings back the unknown markers too: a viewport skipped above is unknown again, and the next
    // Viewport call reaches GL.
    s_ = saved;
}

// A newly tracked capability needs its own case here, because the default maps to the scissor
// entry.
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
    int& entry = s_.caps[CapIndex(cap)];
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
    if (wanted == s_.blendFunc) return;
    s_.blendFunc = wanted;
    gl_.BlendFuncSeparate(srcRgb, dstRgb, srcAlpha, dstAlpha);
}

void StateCache::BlendEquation(GLenum rgb, GLenum alpha) {
    if (s_.blendEquation[0] == rgb && s_.blendEquation[1] == alpha) return;
    s_.blendEquation = {rgb, alpha};
    gl_.BlendEquationSeparate(rgb, alpha);
}

void StateCache::BlendColor(const std::array<float, 4>& color) {
    if (color == s_.blendColor) return;
    s_.blendColor = color;
    gl_.BlendColor(color[0], color[1], color[2], color[3]);
}

void StateCache::ColorMask(std::uint32_t bits) {
    if (bits == s_.colorMask) return;
    s_.colorMask = bits;
    // Bits 0 to 3 are red, green, blue and alpha: 0x7 writes colour and leaves alpha untouched.
    gl_.ColorMask((bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0);
}

void StateCache::DepthMask(bool on) {
    if (s_.depthMask == static_cast<int>(on)) return;
    s_.depthMask = on;
    gl_.DepthMask(on ? GL_TRUE : GL_FALSE);
}

void StateCache::DepthFunc(GLenum func) {
    if (func == s_.depthFunc) return;
    s_.depthFunc = func;
    gl_.DepthFunc(func);
}

void StateCache::CullFace(GLenum face) {
    if (face == s_.cullFace) return;
    s_.cullFace = face;
    gl_.CullFace(face);
}

void StateCache::PolygonMode(GLenum mode) {
    if (mode == s_.polygonMode) return;
    s_.polygonMode = mode;
    // Core profiles accept only GL_FRONT_AND_BACK, so one mode is enough to track.
    gl_.PolygonMode(GL_FRONT_AND_BACK, mode);
}

void StateCache::Viewport(int x, int y, int width, int height) {
    std::array<int, 4> wanted{x, y, width, height};
    if (wanted == s_.viewport) return;
    s_.viewport = wanted;
    gl_.Viewport(x, y, width, height);
}

void StateCache::DepthRange(float nearZ, float farZ) {
    if (s_.depthRange[0] == nearZ && s_.depthRange[1] == farZ) return;
    s_.depthRange = {nearZ, farZ};
    gl_.DepthRange(nearZ, farZ);
}

void StateCache::Scissor(int x, int y, int width, int height) {
    std::array<int, 4> wanted{x, y, width, height};
    if (wanted == s_.scissor) return;
    s_.scissor = wanted;
    gl_.Scissor(x, y, width, height);
}

void StateCache::UseProgram(GLuint program) {
    if (program == s_.program) return;
    s_.program = program;
    gl_.UseProgram(program);
}

void StateCache::ActiveTexture(int unit) {
    if (unit == s_.activeUnit) return;
    s_.activeUnit = unit;
    gl_.ActiveTexture(GL_TEXTURE0 + unit);
}

void StateCache::BindTexture(int unit, GLenum target, GLuint texture) {
    GLuint& entry = s_.textures[unit][target == GL_TEXTURE_CUBE_MAP ? 1 : 0];
    if (entry == texture) return;
    entry = texture;
    // glBindTexture acts on the active unit, so the unit is selected first. A match returns
    // earlier without selecting it, so callers can't count on this unit being active afterwards.
    ActiveTexture(unit);
    gl_.BindTexture(target, texture);
}

void StateCache::BindSampler(int unit, GLuint sampler) {
    if (s_.samplers[unit] == sampler) return;
    s_.samplers[unit] = sampler;
    // glBindSampler takes the plain unit index, not GL_TEXTURE0 plus it, and ignores the active
    // unit.
    gl_.BindSampler(unit, sampler);
}

void StateCache::BindDrawFramebuffer(GLuint framebuffer) {
    if (framebuffer == s_.drawFramebuffer) return;
    s_.drawFramebuffer = framebuffer;
    gl_.BindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
}

void StateCache::BindArrayBuffer(GLuint buffer) {
    if (buffer == s_.arrayBuffer) return;
    s_.arrayBuffer = buffer;
    gl_.BindBuffer(GL_ARRAY_BUFFER, buffer);
}

// To be called when a texture is deleted: GL may hand out the name again, and if 7 were still
// recorded, binding a new texture 7 would be skipped.
void StateCache::ForgetTexture(GLuint texture) {
    for (auto& unit : s_.textures) {
        for (GLuint& entry : unit) {
            if (entry == texture) entry = kUnknownName;
        }
    }
}

}  // namespace host::gl
