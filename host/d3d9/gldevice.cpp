/*
 * Sets up and tears down the OpenGL side of a Direct3D 9 device and turns its render and sampler
 * states into GL state. Create runs InitGl, then the swap chain, then an optional warm-up draw;
 * the window's context has to be current before GL functions are loaded, and they are loaded
 * before the state cache is made. Output state goes through that cache, while sampler settings are
 * compared with a copy kept per stage. Textures and renderbuffers given up elsewhere collect in
 * the core until DeleteRetired frees them.
 */
#include "host/d3d9/gldevice.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/d3d9/gldevicecommon.h"
#include "host/d3d9/glprograms.h"
#include "host/os/log.h"

namespace host {

using gldetail::ColorToFloats;
using gldetail::KeepsAlphaOpaque;
using gldetail::Link;

namespace {

// Values without a case become GL_ONE. The two "both" factors are resolved by BlendPair when they
// are the source, so they can arrive here only as a destination.
GLenum BlendFactor(std::uint32_t blend) {
    switch (blend) {
        case D3DBLEND_ZERO:
            return GL_ZERO;
        case D3DBLEND_ONE:
            return GL_ONE;
        case D3DBLEND_SRCCOLOR:
            return GL_SRC_COLOR;
        case D3DBLEND_INVSRCCOLOR:
            return GL_ONE_MINUS_SRC_COLOR;
        case D3DBLEND_SRCALPHA:
            return GL_SRC_ALPHA;
        case D3DBLEND_INVSRCALPHA:
            return GL_ONE_MINUS_SRC_ALPHA;
        case D3DBLEND_DESTALPHA:
            return GL_DST_ALPHA;
        case D3DBLEND_INVDESTALPHA:
            return GL_ONE_MINUS_DST_ALPHA;
        case D3DBLEND_DESTCOLOR:
            return GL_DST_COLOR;
        case D3DBLEND_INVDESTCOLOR:
            return GL_ONE_MINUS_DST_COLOR;
        case D3DBLEND_SRCALPHASAT:
            return GL_SRC_ALPHA_SATURATE;
        case D3DBLEND_BLENDFACTOR:
            return GL_CONSTANT_COLOR;
        case D3DBLEND_INVBLENDFACTOR:
            return GL_ONE_MINUS_CONSTANT_COLOR;
        default:
            return GL_ONE;
    }
}

// Source and destination factors, with the two "both" factors that set the destination too.
void BlendPair(std::uint32_t src, std::uint32_t dst, GLenum* glSrc, GLenum* glDst) {
    if (src == D3DBLEND_BOTHSRCALPHA) {
        *glSrc = GL_SRC_ALPHA;
        *glDst = GL_ONE_MINUS_SRC_ALPHA;
    } else if (src == D3DBLEND_BOTHINVSRCALPHA) {
        *glSrc = GL_ONE_MINUS_SRC_ALPHA;
        *glDst = GL_SRC_ALPHA;
    } else {
        *glSrc = BlendFactor(src);
        *glDst = BlendFactor(dst);
    }
}

GLenum BlendOp(std::uint32_t op) {
    switch (op) {
        case D3DBLENDOP_SUBTRACT:
            return GL_FUNC_SUBTRACT;
        case D3DBLENDOP_REVSUBTRACT:
            return GL_FUNC_REVERSE_SUBTRACT;
        case D3DBLENDOP_MIN:
            return GL_MIN;
        case D3DBLENDOP_MAX:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

// D3DCMP_ALWAYS and unknown values share the default, which lets every fragment pass.
GLenum CompareFunc(std::uint32_t cmp) {
    switch (cmp) {
        case D3DCMP_NEVER:
            return GL_NEVER;
        case D3DCMP_LESS:
            return GL_LESS;
        case D3DCMP_EQUAL:
            return GL_EQUAL;
        case D3DCMP_LESSEQUAL:
            return GL_LEQUAL;
        case D3DCMP_GREATER:
            return GL_GREATER;
        case D3DCMP_NOTEQUAL:
            return GL_NOTEQUAL;
        case D3DCMP_GREATEREQUAL:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

// Clamping uses the edge texel; GL's older GL_CLAMP would blend in the border colour under linear
// filtering. Wrapping and unknown values repeat.
GLenum AddressMode(std::uint32_t mode) {
    switch (mode) {
        case D3DTADDRESS_MIRROR:
            return GL_MIRRORED_REPEAT;
        case D3DTADDRESS_CLAMP:
            return GL_CLAMP_TO_EDGE;
        case D3DTADDRESS_BORDER:
            return GL_CLAMP_TO_BORDER;
        case D3DTADDRESS_MIRRORONCE:
            return GL_MIRROR_CLAMP_TO_EDGE;
        default:
            return GL_REPEAT;
    }
}

// The pointer must be the DeviceWindow* that InitGl gives to Load, since a cast back from void* is
// only valid to the same type.
void* LoadThroughWindow(void* window, const char* name) {
    return static_cast<DeviceWindow*>(window)->GetProcAddress(name);
}

// Returns a shader the caller must delete, or 0 after logging the compiler's message; a failed
// shader is already deleted.
GLuint Compile(const gl::Functions& gl, GLenum kind, const char* source) {
    GLuint shader = gl.CreateShader(kind);
    gl.ShaderSource(shader, 1, &source, nullptr);
    gl.CompileShader(shader);
    GLint ok = 0;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        gl.GetShaderInfoLog(shader, sizeof log, nullptr, log);
        Log("GL device: shader compile failed: %s", log);
        gl.DeleteShader(shader);
        return 0;
    }
    return shader;
}

// glClipControl (GL 4.5, or the extension before), which the window needs; null when the context lacks it.
PFNGLCLIPCONTROLPROC ClipControlOf(const gl::Functions& gl, DeviceWindow* window) {
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    // Support is established before the address is looked up, because a loader may return an
    // address for a function the context lacks. A 4.5 or 5.0 context passes on its version; a 4.4
    // one must list the extension.
    const bool core = major > 4 || (major == 4 && minor >= 5);
    // The whole-string query is the compatibility profile's, the device's.
    const auto* extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    if (!core && (extensions == nullptr || std::strstr(extensions, "GL_ARB_clip_control") == nullptr)) return nullptr;
    return reinterpret_cast<PFNGLCLIPCONTROLPROC>(window->GetProcAddress("glClipControl"));
}

}  // namespace

namespace gldetail {

// The vertex shader stays the caller's, since one vertex shader is linked with many fragment
// sources; the fragment shader made here is released on every path. Returns 0 on failure, also
// when the caller's vertex shader is 0 from a failed compile.
GLuint Link(const gl::Functions& gl, GLuint vs, const std::string& fragment) {
    GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, fragment.c_str());
    if (vs == 0 || fs == 0) {
        if (fs != 0) gl.DeleteShader(fs);
        return 0;
    }
    GLuint program = gl.CreateProgram();
    gl.AttachShader(program, vs);
    gl.AttachShader(program, fs);
    gl.LinkProgram(program);
    // Detaching keeps the program from holding the shared vertex shader alive after its owner
    // deletes it. The fragment shader stays attached, so its deletion takes effect when the
    // program goes.
    gl.DetachShader(program, vs);
    gl.DeleteShader(fs);
    GLint ok = 0;
    gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        gl.GetProgramInfoLog(program, sizeof log, nullptr, log);
        Log("GL device: program link failed: %s", log);
        gl.DeleteProgram(program);
        return 0;
    }
    return program;
}

}  // namespace gldetail

GlDevice* GlDevice::Create(std::shared_ptr<Adapter> adapter, DeviceWindow* window, const D3DPRESENT_PARAMETERS& params,
                           HRESULT* result) {
    auto* device = new GlDevice(std::move(adapter), window, params);
    // The swap chain is set up only if GL came up; otherwise the caller gets D3DERR_NOTAVAILABLE.
    // The result is stored before the device is released, so it survives the failure path.
    HRESULT hr = device->InitGl() ? device->InitSwapChain(params) : D3DERR_NOTAVAILABLE;
    if (result != nullptr) *result = hr;
    if (FAILED(hr)) {
        device->Release();
        return nullptr;
    }
    // A process that makes many devices with Mesa's shader cache off, as the in-process tests do, may turn the
    // warm-up off with TS50_DEVICE_WARMUP=0: it compiles afresh for every device what each test's own draws would
    // not need, half a second a device under the sanitizers.
    const char* warmUp = std::getenv("TS50_DEVICE_WARMUP");
    // Only the exact text "0" turns the warm-up off: an unset variable, an empty one or "false"
    // leaves it on.
    if (warmUp == nullptr || std::strcmp(warmUp, "0") != 0) device->WarmUp();
    return device;
}

GlDevice::GlDevice(std::shared_ptr<Adapter> adapter, DeviceWindow* window, const D3DPRESENT_PARAMETERS& params)
    : DeviceBase(std::move(adapter), params), window_(window) {}

GlDevice::~GlDevice() {
    // The uploader captures this device, so it is removed before anything it uses is torn down.
    core_->SetUploader(nullptr);
    ReleaseBindings();
    backBuffer_.reset();
    autoDepth_.reset();
    // Without a state cache the GL functions were not loaded, as when MakeCurrent or Load failed,
    // so no GL call may follow.
    if (!cache_) return;
    pacer_.reset();
    // Runs after the bindings and the two surfaces are let go, so that names retired by this are
    // collected as well. It needs cache_ and the loaded functions.
    DeleteRetired();
    // After a partly failed InitGl some of these names are still 0; GL ignores 0 in these delete
    // calls, so no checks are needed.
    gl_.DeleteVertexArrays(1, &vao_);
    gl_.DeleteBuffers(1, &vertexBuffer_);
    gl_.DeleteBuffers(1, &indexBuffer_);
    for (Framebuffer& framebuffer : framebuffers_) gl_.DeleteFramebuffers(1, &framebuffer.name);
    gl_.DeleteFramebuffers(1, &readFramebuffer_);
    gl_.DeleteSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    for (auto& entry : fixedPrograms_) gl_.DeleteProgram(entry.second->program);
    gl_.DeleteShader(fixedVertexShader_);
    // This is an array with a fixed slot per variant, and a slot whose program was not made is
    // null.
    for (auto& entry : twoDPrograms_) {
        if (entry) gl_.DeleteProgram(entry->program);
    }
    for (GLuint shader : twoDVertexShaders_) gl_.DeleteShader(shader);
    gl_.DeleteProgram(toonProgram_);
}

// The steps build on each other: context, functions, cache, shaders, then objects. A false return
// may leave some of them made, and the destructor frees those.
bool GlDevice::InitGl() {
    if (!window_->MakeCurrent()) {
        Log("GL device: the window's GL context cannot be made current");
        return false;
    }
    if (!gl_.Load(&LoadThroughWindow, window_)) return false;
    cache_ = std::make_unique<gl::StateCache>(gl_);
    pacer_ = std::make_unique<gl::FramePacer>(gl_);
    // Render targets have no pixels in memory to send ahead.
    core_->SetUploader([this](TextureStore* store, std::size_t byteBudget) {
        // Returns the bytes used so that the core can charge them against its budget; a render
        // target costs nothing.
        std::size_t spent = 0;
        if (!store->IsRenderTarget()) SendTextureRows(store, 0, byteBudget, &spent);
        return spent;
    });
    fixedVertexShader_ = Compile(gl_, GL_VERTEX_SHADER, kFixedVertexSource);
    for (int i = 0; i < 2; ++i)
        twoDVertexShaders_[i] = Compile(gl_, GL_VERTEX_SHADER, TwoDVertexSource(i == 1).c_str());
    const GLuint toonVertex = Compile(gl_, GL_VERTEX_SHADER, kToonVertexSource);
    toonProgram_ = Link(gl_, toonVertex, kToonFragmentSource);
    // Only one program uses this vertex shader, so it can go at once. The fixed and 2D ones are
    // kept for programs linked later.
    if (toonVertex != 0) gl_.DeleteShader(toonVertex);
    if (fixedVertexShader_ == 0 || twoDVertexShaders_[0] == 0 || twoDVertexShaders_[1] == 0 || toonProgram_ == 0)
        return false;
    auto u = [this](const char* name) { return gl_.GetUniformLocation(toonProgram_, name); };
    toon_.reset(new ToonUniforms{u("uVertexConstant"), u("uViewport"), u("uNormalCube"), u("uRamp"), u("uSurface"),
                                 u("uBound"), u("uPixelConstant")});
    // glUniform writes to the program in use, so it must be selected first, and through the cache
    // so that the cache's record stays right. The sampler units are fixed at 0, 2 and 3 and need
    // no setting per draw.
    cache_->UseProgram(toonProgram_);
    gl_.Uniform1i(toon_->normalCube, 0);
    gl_.Uniform1i(toon_->ramp, 2);
    gl_.Uniform1i(toon_->surface, 3);

    gl_.GenVertexArrays(1, &vao_);
    gl_.BindVertexArray(vao_);
    gl_.GenBuffers(1, &vertexBuffer_);
    gl_.GenBuffers(1, &indexBuffer_);
    // The index buffer binding is stored in the bound vertex array, so the array has to be bound
    // before this line.
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    for (Framebuffer& framebuffer : framebuffers_) gl_.GenFramebuffers(1, &framebuffer.name);
    gl_.GenFramebuffers(1, &readFramebuffer_);
    gl_.GenSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    // Flat shading takes the colour of the first vertex, as on the platform.
    gl_.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    gl_.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    clipControl_ = ClipControlOf(gl_, window_);
    // The adapter is shared, so the lowered limit also shows in Direct3D9::GetDeviceCaps. With the
    // default 8192, a GL limit of 4096 gives 4096, while 16384 leaves 8192; the value can only go
    // down.
    D3DCAPS9 caps = adapter_->Caps();
    caps.MaxTextureWidth = std::min<std::uint32_t>(caps.MaxTextureWidth, maxTextureSize_);
    caps.MaxTextureHeight = std::min<std::uint32_t>(caps.MaxTextureHeight, maxTextureSize_);
    adapter_->SetCaps(caps);
    HOST_GL_CHECK(gl_);
    return true;
}

void GlDevice::DeleteRetired() {
    std::vector<std::uint32_t> textures, renderbuffers;
    core_->TakeRetired(&textures, &renderbuffers);
    // Leaving early when nothing was retired keeps the framebuffers valid and spares attaching
    // their surfaces again.
    if (textures.empty() && renderbuffers.empty()) return;
    // GL unbinds a deleted texture from the current context's units. If the cache still remembered
    // the name, a new texture given the same one would look bound already and its bind would be
    // skipped.
    for (GLuint name : textures) cache_->ForgetTexture(name);
    if (!textures.empty()) gl_.DeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    if (!renderbuffers.empty()) {
        gl_.DeleteRenderbuffers(static_cast<GLsizei>(renderbuffers.size()), renderbuffers.data());
    }
    // A deleted name may come back for a new object: attach again from scratch.
    for (Framebuffer& framebuffer : framebuffers_) framebuffer.valid = false;
}

// Applies the state that acts after the vertex stage. The draw framebuffer must be bound already,
// because TargetRow depends on the current target, and renderTarget_ must be set, because its
// format is read at the end.
void GlDevice::ApplyOutputStates(bool pretransformed) {
    const auto& rs = renderStates_;
    cache_->Viewport(viewport_.X,
                     TargetRow(static_cast<std::int32_t>(viewport_.Y), static_cast<std::int32_t>(viewport_.Height)),
                     viewport_.Width, viewport_.Height);
    // Pre-transformed depth is used as given, whatever the viewport's depth range.
    if (pretransformed) {
        cache_->DepthRange(0.0f, 1.0f);
    } else {
        cache_->DepthRange(viewport_.MinZ, viewport_.MaxZ);
    }
    const bool scissor = rs[D3DRS_SCISSORTESTENABLE] != 0;
    cache_->Enable(GL_SCISSOR_TEST, scissor);
    if (scissor) {
        cache_->Scissor(scissor_.left, TargetRow(scissor_.top, scissor_.bottom - scissor_.top),
                        scissor_.right - scissor_.left, scissor_.bottom - scissor_.top);
    }

    const bool blend = rs[D3DRS_ALPHABLENDENABLE] != 0;
    cache_->Enable(GL_BLEND, blend);
    // Factors and equation matter to GL only while blending is on, so they are left alone
    // otherwise and brought up to date by the next draw that blends.
    if (blend) {
        GLenum src, dst, srcAlpha, dstAlpha;
        BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &src, &dst);
        GLenum op = BlendOp(rs[D3DRS_BLENDOP]), opAlpha = op;
        // Without separate alpha blending the alpha channel takes the colour's factors and
        // operation, whatever the alpha states hold.
        if (rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0) {
            BlendPair(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], &srcAlpha, &dstAlpha);
            opAlpha = BlendOp(rs[D3DRS_BLENDOPALPHA]);
        } else {
            srcAlpha = src;
            dstAlpha = dst;
        }
        cache_->BlendFunc(src, dst, srcAlpha, dstAlpha);
        cache_->BlendEquation(op, opAlpha);
        float factor[4];
        ColorToFloats(rs[D3DRS_BLENDFACTOR], factor);
        cache_->BlendColor({factor[0], factor[1], factor[2], factor[3]});
    }

    // A depth test needs both the state and a surface. With the test off GL writes no depth
    // either, so the function and mask can stay as they were.
    const bool depth = rs[D3DRS_ZENABLE] != D3DZB_FALSE && depthStencil_ != nullptr;
    cache_->Enable(GL_DEPTH_TEST, depth);
    if (depth) {
        cache_->DepthFunc(CompareFunc(rs[D3DRS_ZFUNC]));
        cache_->DepthMask(rs[D3DRS_ZWRITEENABLE] != 0);
    }

    // GL's rows equal the platform's in a framebuffer object, and in the window with the upper-left clip origin
    // (which turns the winding over with the picture), so its clockwise triangles are GL's counter-clockwise ones.
    switch (rs[D3DRS_CULLMODE]) {
        case D3DCULL_CW:
            cache_->Enable(GL_CULL_FACE, true);
            cache_->CullFace(GL_FRONT);
            break;
        case D3DCULL_CCW:
            cache_->Enable(GL_CULL_FACE, true);
            cache_->CullFace(GL_BACK);
            break;
        default:
            cache_->Enable(GL_CULL_FACE, false);
            break;
    }
    switch (rs[D3DRS_FILLMODE]) {
        case D3DFILL_POINT:
            cache_->PolygonMode(GL_POINT);
            break;
        case D3DFILL_WIREFRAME:
            cache_->PolygonMode(GL_LINE);
            break;
        default:
            cache_->PolygonMode(GL_FILL);
            break;
    }
    // The low four bits are the channel mask. If KeepsAlphaOpaque accepts the target's format, the
    // alpha bit is dropped, so 0xF becomes 0x7 and the stored alpha is left untouched.
    std::uint32_t colorWrites = rs[D3DRS_COLORWRITEENABLE] & 0xF;
    if (KeepsAlphaOpaque(renderTarget_->Desc().Format)) colorWrites &= ~D3DCOLORWRITEENABLE_ALPHA;
    cache_->ColorMask(colorWrites);
}

// A texture of one level samples the same with or without a mipmap filter; leaving the mipmap filter out then
// spares the rasteriser the level-of-detail work on every pixel.
void GlDevice::ApplySampler(std::uint32_t stage, bool mipmapped) {
    const auto& s = samplerStates_[stage];
    // Binding belongs to the texture unit and the parameters to the sampler object, so the bind
    // comes before the early return.
    cache_->BindSampler(static_cast<int>(stage), samplers_[stage]);
    // The mipmapped flag is compared too, because the same states give another minification filter
    // for a texture of one level.
    if (samplerValid_[stage] && appliedSamplers_[stage] == s && samplerMipmapped_[stage] == mipmapped) return;
    appliedSamplers_[stage] = s;
    samplerValid_[stage] = true;
    samplerMipmapped_[stage] = mipmapped;
    const GLuint sampler = samplers_[stage];
    gl_.SamplerParameteri(sampler, GL_TEXTURE_WRAP_S, AddressMode(s[D3DSAMP_ADDRESSU]));
    gl_.SamplerParameteri(sampler, GL_TEXTURE_WRAP_T, AddressMode(s[D3DSAMP_ADDRESSV]));
    gl_.SamplerParameteri(sampler, GL_TEXTURE_WRAP_R, AddressMode(s[D3DSAMP_ADDRESSW]));
    float border[4];
    ColorToFloats(s[D3DSAMP_BORDERCOLOR], border);
    gl_.SamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border);
    // Filters above linear, such as anisotropic, count as linear here.
    const bool linearMag = s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
    const bool linearMin = s[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    gl_.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
    GLenum min;
    // GL folds the minification and mipmap filters into one value. Point minification with a
    // linear mipmap filter gives GL_NEAREST_MIPMAP_LINEAR, but plain GL_NEAREST for a texture of
    // one level.
    switch (mipmapped ? s[D3DSAMP_MIPFILTER] : D3DTEXF_NONE) {
        case D3DTEXF_NONE:
            min = linearMin ? GL_LINEAR : GL_NEAREST;
            break;
        case D3DTEXF_POINT:
            min = linearMin ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            break;
        default:
            min = linearMin ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            break;
    }
    gl_.SamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, min);
    float bias;
    // The state word holds the bits of a float, so they are copied, not converted: 0xBF800000 is a
    // bias of -1. Infinity and NaN become 0.
    std::memcpy(&bias, &s[D3DSAMP_MIPMAPLODBIAS], sizeof bias);
    gl_.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, std::isfinite(bias) ? bias : 0.0f);
}

// The cursor belongs to the window, not to the rendered frame: both cursor hooks pass their
// arguments straight on and issue no GL calls of their own.
void GlDevice::OnCursorImage(const std::uint32_t* pixels, int width, int height, int hotX, int hotY) {
    window_->SetCursorImage(pixels, width, height, hotX, hotY);
}

void GlDevice::OnCursorPosition(int x, int y) { window_->WarpCursor(x, y); }

}  // namespace host
