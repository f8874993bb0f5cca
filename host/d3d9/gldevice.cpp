#include "host/d3d9/gldevice.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "host/d3d9/glprograms.h"
#include "host/d3d9/names.h"
#include "host/os/log.h"

namespace host {
namespace {

struct GlFormat {
    GLenum internal, format, type;
};

// X8R8G8B8 render targets are stored with an alpha channel, for the BGRA layout below, and keep it at 1, which is
// what blending and sampling read from a target without alpha on the platform: they are made opaque, cleared with
// alpha 1, and draws do not write alpha.
bool KeepsAlphaOpaque(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8; }

// How each stored format travels to and from GL. Formats without alpha use internal formats without alpha, so
// that they read back and blend with alpha 1 as on the platform; X8R8G8B8 render targets are the exception above.
// The 32-bit BGRA formats ask for unsized storage: given BGRA data, Mesa then stores them as BGRA, the layout its
// software renderer's fast path reads and writes (unsized RGB storage does not get it).
bool GlFormatOf(D3DFORMAT format, bool renderTarget, GlFormat* out) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
            *out = {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE};
            return true;
        case D3DFMT_X8R8G8B8:
            *out = {static_cast<GLenum>(renderTarget ? GL_RGBA : GL_RGB), GL_BGRA, GL_UNSIGNED_BYTE};
            return true;
        case D3DFMT_A8B8G8R8:
            *out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
            return true;
        case D3DFMT_X8B8G8R8:
            *out = {GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE};
            return true;
        case D3DFMT_R8G8B8:
            *out = {GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE};
            return true;
        case D3DFMT_R5G6B5:
            *out = {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5};
            return true;
        case D3DFMT_X1R5G5B5:
            *out = {GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
            return true;
        case D3DFMT_A1R5G5B5:
            *out = {GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV};
            return true;
        case D3DFMT_A4R4G4B4:
            *out = {GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
            return true;
        case D3DFMT_X4R4G4B4:
            *out = {GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV};
            return true;
        case D3DFMT_A2B10G10R10:
            *out = {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV};
            return true;
        case D3DFMT_A2R10G10B10:
            *out = {GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV};
            return true;
        case D3DFMT_D16:
            *out = {GL_DEPTH_COMPONENT16, 0, 0};
            return true;
        case D3DFMT_D24X8:
            *out = {GL_DEPTH_COMPONENT24, 0, 0};
            return true;
        case D3DFMT_D24S8:
            *out = {GL_DEPTH24_STENCIL8, 0, 0};
            return true;
        case D3DFMT_D32:
            *out = {GL_DEPTH_COMPONENT32, 0, 0};
            return true;
        default:
            return false;
    }
}

// Opaque black 32-bit pixels to fill a new target that keeps its alpha at 1; empty for other storage.
std::vector<std::uint32_t> OpaqueFill(D3DFORMAT format, bool renderTarget, std::uint32_t width, std::uint32_t height) {
    if (!renderTarget || !KeepsAlphaOpaque(format)) return {};
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0xFF000000u);
}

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

GLenum PrimitiveMode(D3DPRIMITIVETYPE type) {
    switch (type) {
        case D3DPT_POINTLIST:
            return GL_POINTS;
        case D3DPT_LINELIST:
            return GL_LINES;
        case D3DPT_LINESTRIP:
            return GL_LINE_STRIP;
        case D3DPT_TRIANGLESTRIP:
            return GL_TRIANGLE_STRIP;
        case D3DPT_TRIANGLEFAN:
            return GL_TRIANGLE_FAN;
        default:
            return GL_TRIANGLES;
    }
}

void ColorToFloats(D3DCOLOR c, float out[4]) {
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

D3DMATRIX Multiply(const D3DMATRIX& a, const D3DMATRIX& b) {
    D3DMATRIX r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a.m[i][k] * b.m[k][j];
            r.m[i][j] = sum;
        }
    }
    return r;
}

// Inverse of the upper 3x3 of a matrix (identity when singular), row-major.
void Inverse3(const D3DMATRIX& m, float out[9]) {
    const float a = m.m[0][0], b = m.m[0][1], c = m.m[0][2];
    const float d = m.m[1][0], e = m.m[1][1], f = m.m[1][2];
    const float g = m.m[2][0], h = m.m[2][1], i = m.m[2][2];
    const float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
    if (std::fabs(det) < 1e-20f) {
        const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        std::memcpy(out, identity, sizeof identity);
        return;
    }
    const float s = 1.0f / det;
    out[0] = (e * i - f * h) * s;
    out[1] = (c * h - b * i) * s;
    out[2] = (b * f - c * e) * s;
    out[3] = (f * g - d * i) * s;
    out[4] = (a * i - c * g) * s;
    out[5] = (c * d - a * f) * s;
    out[6] = (d * h - e * g) * s;
    out[7] = (b * g - a * h) * s;
    out[8] = (a * e - b * d) * s;
}

void TransformRow(const float v[4], const D3DMATRIX& m, float out[3]) {
    for (int j = 0; j < 3; ++j) out[j] = v[0] * m.m[0][j] + v[1] * m.m[1][j] + v[2] * m.m[2][j] + v[3] * m.m[3][j];
}

void* LoadThroughWindow(void* window, const char* name) {
    return static_cast<DeviceWindow*>(window)->GetProcAddress(name);
}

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

// Links a program from a vertex shader (kept for other programs) and fragment source; 0 on failure.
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

// glClipControl (GL 4.5, or the extension before), which the window needs; null when the context lacks it.
PFNGLCLIPCONTROLPROC ClipControlOf(const gl::Functions& gl, DeviceWindow* window) {
    GLint major = 0, minor = 0;
    gl.GetIntegerv(GL_MAJOR_VERSION, &major);
    gl.GetIntegerv(GL_MINOR_VERSION, &minor);
    const bool core = major > 4 || (major == 4 && minor >= 5);
    // The whole-string query is the compatibility profile's, the device's.
    const auto* extensions = reinterpret_cast<const char*>(gl.GetString(GL_EXTENSIONS));
    if (!core && (extensions == nullptr || std::strstr(extensions, "GL_ARB_clip_control") == nullptr)) return nullptr;
    return reinterpret_cast<PFNGLCLIPCONTROLPROC>(window->GetProcAddress("glClipControl"));
}

}  // namespace

struct GlDevice::FixedProgram {
    GLuint program;
    GLint pretransformed, viewport, worldView, projection, normalMatrix, lighting, normalize, localViewer, hasDiffuse,
        materialFromVertex, material, power, ambient, lightCount, lightType, lightDiffuse, lightSpecular, lightAmbient,
        lightPosition, lightDirection, lightAttenuation, lightSpot, textureFactor, alphaRef;
};

struct GlDevice::TwoDProgram {
    GLuint program;
    GLint pretransformed, viewport, worldView, projection, useDiffuse, factor, texCoordShift;
};

struct GlDevice::ToonUniforms {
    GLint vertexConstants, viewport, normalCube, ramp, surface, bound, pixelConstants;
};

GlDevice* GlDevice::Create(std::shared_ptr<Adapter> adapter, DeviceWindow* window, const D3DPRESENT_PARAMETERS& params,
                           HRESULT* result) {
    auto* device = new GlDevice(std::move(adapter), window, params);
    HRESULT hr = device->InitGl() ? device->InitSwapChain(params) : D3DERR_NOTAVAILABLE;
    if (result != nullptr) *result = hr;
    if (FAILED(hr)) {
        device->Release();
        return nullptr;
    }
    return device;
}

GlDevice::GlDevice(std::shared_ptr<Adapter> adapter, DeviceWindow* window, const D3DPRESENT_PARAMETERS& params)
    : DeviceBase(std::move(adapter), params), window_(window) {}

GlDevice::~GlDevice() {
    core_->SetUploader(nullptr);
    ReleaseBindings();
    backBuffer_.reset();
    autoDepth_.reset();
    if (!cache_) return;
    pacer_.reset();
    DeleteRetired();
    gl_.DeleteVertexArrays(1, &vao_);
    gl_.DeleteBuffers(1, &vertexBuffer_);
    gl_.DeleteBuffers(1, &indexBuffer_);
    for (Framebuffer& framebuffer : framebuffers_) gl_.DeleteFramebuffers(1, &framebuffer.name);
    gl_.DeleteFramebuffers(1, &readFramebuffer_);
    gl_.DeleteSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    for (auto& entry : fixedPrograms_) gl_.DeleteProgram(entry.second->program);
    gl_.DeleteShader(fixedVertexShader_);
    for (auto& entry : twoDPrograms_) {
        if (entry) gl_.DeleteProgram(entry->program);
    }
    gl_.DeleteShader(twoDVertexShader_);
    gl_.DeleteProgram(toonProgram_);
}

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
        std::size_t spent = 0;
        if (!store->IsRenderTarget()) SendTextureRows(store, 0, byteBudget, &spent);
        return spent;
    });
    fixedVertexShader_ = Compile(gl_, GL_VERTEX_SHADER, kFixedVertexSource);
    twoDVertexShader_ = Compile(gl_, GL_VERTEX_SHADER, k2dVertexSource);
    const GLuint toonVertex = Compile(gl_, GL_VERTEX_SHADER, kToonVertexSource);
    toonProgram_ = Link(gl_, toonVertex, kToonFragmentSource);
    if (toonVertex != 0) gl_.DeleteShader(toonVertex);
    if (fixedVertexShader_ == 0 || twoDVertexShader_ == 0 || toonProgram_ == 0) return false;
    auto u = [this](const char* name) { return gl_.GetUniformLocation(toonProgram_, name); };
    toon_.reset(new ToonUniforms{u("uVertexConstant"), u("uViewport"), u("uNormalCube"), u("uRamp"), u("uSurface"),
                                 u("uBound"), u("uPixelConstant")});
    cache_->UseProgram(toonProgram_);
    gl_.Uniform1i(toon_->normalCube, 0);
    gl_.Uniform1i(toon_->ramp, 2);
    gl_.Uniform1i(toon_->surface, 3);

    gl_.GenVertexArrays(1, &vao_);
    gl_.BindVertexArray(vao_);
    gl_.GenBuffers(1, &vertexBuffer_);
    gl_.GenBuffers(1, &indexBuffer_);
    gl_.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    for (Framebuffer& framebuffer : framebuffers_) gl_.GenFramebuffers(1, &framebuffer.name);
    gl_.GenFramebuffers(1, &readFramebuffer_);
    gl_.GenSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    // Flat shading takes the colour of the first vertex, as on the platform.
    gl_.ProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    gl_.GetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    clipControl_ = ClipControlOf(gl_, window_);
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
    if (textures.empty() && renderbuffers.empty()) return;
    for (GLuint name : textures) cache_->ForgetTexture(name);
    if (!textures.empty()) gl_.DeleteTextures(static_cast<GLsizei>(textures.size()), textures.data());
    if (!renderbuffers.empty()) {
        gl_.DeleteRenderbuffers(static_cast<GLsizei>(renderbuffers.size()), renderbuffers.data());
    }
    // A deleted name may come back for a new object: attach again from scratch.
    for (Framebuffer& framebuffer : framebuffers_) framebuffer.valid = false;
}

bool GlDevice::EnsureSurfaceStorage(Surface* surface) {
    if (surface->glRenderbuffer != 0 || surface->glTexture != 0) return true;
    const D3DSURFACE_DESC& desc = surface->Desc();
    GlFormat format;
    if (!GlFormatOf(desc.Format, surface->IsRenderTarget(), &format)) return false;
    if (format.format != 0) {
        gl_.GenTextures(1, &surface->glTexture);
        cache_->BindTexture(0, GL_TEXTURE_2D, surface->glTexture);
        cache_->ActiveTexture(0);
        const auto opaque = OpaqueFill(desc.Format, surface->IsRenderTarget(), desc.Width, desc.Height);
        gl_.TexImage2D(GL_TEXTURE_2D, 0, format.internal, desc.Width, desc.Height, 0, format.format, format.type,
                       opaque.empty() ? nullptr : opaque.data());
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
        HOST_GL_CHECK(gl_);
        return true;
    }
    gl_.GenRenderbuffers(1, &surface->glRenderbuffer);
    gl_.BindRenderbuffer(GL_RENDERBUFFER, surface->glRenderbuffer);
    gl_.RenderbufferStorage(GL_RENDERBUFFER, format.internal, desc.Width, desc.Height);
    HOST_GL_CHECK(gl_);
    return true;
}

bool GlDevice::AllocateTexture(TextureStore* store, int unit) {
    GlFormat format;
    if (!GlFormatOf(store->Format(), store->IsRenderTarget(), &format)) return false;
    if (store->glAllocated) return true;
    const bool cube = store->Type() == D3DRTYPE_CUBETEXTURE;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    if (store->glName == 0) gl_.GenTextures(1, &store->glName);
    cache_->BindTexture(unit, target, store->glName);
    cache_->ActiveTexture(unit);
    std::uint32_t glLevels = store->LevelCount();
    if ((store->Usage() & D3DUSAGE_AUTOGENMIPMAP) != 0) {
        glLevels = 1;
        for (std::uint32_t side = std::max(store->Width(), store->Height()); side > 1; side >>= 1) ++glLevels;
    }
    // Smaller levels take the first part of the first level's fill.
    const auto opaque = OpaqueFill(store->Format(), store->IsRenderTarget(), store->Width(), store->Height());
    for (std::uint32_t face = 0; face < store->Faces(); ++face) {
        const GLenum faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        for (std::uint32_t level = 0; level < glLevels; ++level) {
            gl_.TexImage2D(faceTarget, level, format.internal, std::max(1u, store->Width() >> level),
                           std::max(1u, store->Height() >> level), 0, format.format != 0 ? format.format : GL_BGRA,
                           format.type != 0 ? format.type : GL_UNSIGNED_BYTE, opaque.empty() ? nullptr : opaque.data());
        }
    }
    gl_.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(glLevels - 1));
    store->glAllocated = true;
    store->glLevels = glLevels;
    store->MarkAllDirty();
    HOST_GL_CHECK(gl_);
    return true;
}

bool GlDevice::PrepareTexture(TextureStore* store, int unit) { return SendTextureRows(store, unit, SIZE_MAX, nullptr); }

bool GlDevice::SendTextureRows(TextureStore* store, int unit, std::size_t byteBudget, std::size_t* spent) {
    const bool fresh = !store->glAllocated;
    if (!AllocateTexture(store, unit)) return false;
    // llvmpipe fills new storage whole as it makes it, at about the cost of sending as many bytes, and that does
    // not spread over bands: it counts against the budget, so a frame that makes a large texture sends none of it.
    const std::size_t made =
        fresh ? std::size_t{store->Width()} * store->Height() * FormatBytesPerPixel(store->Format()) * store->Faces()
              : 0;
    if (spent != nullptr) *spent = made;
    if (made >= byteBudget) return true;
    GlFormat format;
    GlFormatOf(store->Format(), store->IsRenderTarget(), &format);
    const bool cube = store->Type() == D3DRTYPE_CUBETEXTURE;
    const GLenum target = cube ? GL_TEXTURE_CUBE_MAP : GL_TEXTURE_2D;
    cache_->BindTexture(unit, target, store->glName);
    // The cache skips a binding it already holds without touching the active unit, and the calls below act on
    // the active unit's texture.
    cache_->ActiveTexture(unit);
    const std::uint32_t bytesPerPixel = FormatBytesPerPixel(store->Format());
    bool completed = false;
    const std::size_t bytes =
        store->UploadChanged(byteBudget - made, [&](std::uint32_t face, std::uint32_t level, const PixelLevel& pixels,
                                                    std::uint32_t firstRow, std::uint32_t rows) {
            gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pixels.pitch / bytesPerPixel));
            gl_.TexSubImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D, level, 0,
                              static_cast<GLint>(firstRow), pixels.width, rows, format.format, format.type,
                              pixels.bytes.data() + std::size_t{firstRow} * pixels.pitch);
            if (firstRow + rows == pixels.height) {
                completed = true;
                ++textureUploads_;
            }
        });
    textureBytesUploaded_ += bytes;
    if (spent != nullptr) *spent += bytes;
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Mipmaps are made from a whole level, never from one still arriving in bands.
    if ((store->Usage() & D3DUSAGE_AUTOGENMIPMAP) != 0 && (completed || store->glMipsStale) &&
        !store->HasPendingUpload()) {
        gl_.GenerateMipmap(target);
        store->glMipsStale = false;
    }
    HOST_GL_CHECK(gl_);
    return true;
}

GlDevice::Attachment GlDevice::ColorAttachmentOf(Surface* surface) {
    Attachment a;
    if (surface->GetKind() == Surface::Kind::kTextureLevel) {
        TextureStore* store = surface->Store();
        AllocateTexture(store, 0);
        a.texture = store->glName;
        a.level = surface->Level();
        a.face = surface->Face();
        a.target =
            store->Type() == D3DRTYPE_CUBETEXTURE ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + surface->Face() : GL_TEXTURE_2D;
    } else {
        EnsureSurfaceStorage(surface);
        a.texture = surface->glTexture;
        a.target = GL_TEXTURE_2D;
    }
    return a;
}

GlDevice::Framebuffer* GlDevice::BindRenderTarget(bool withDepth) {
    DeleteRetired();
    const bool backBuffer = renderTarget_ == backBuffer_.get();
    const bool depthWanted = withDepth && depthStencil_ != nullptr;
    if (backBuffer && backBufferInWindow_ && depthWanted) CopyWindowToBackBufferTexture(true);
    targetIsWindow_ = backBuffer && backBufferInWindow_;
    // The window counts rows from the bottom: its clip origin at the upper left turns the picture over, and keeps
    // the platform's fill rule for edges through pixel centres, at no cost to the rasteriser.
    if (clipControl_ != nullptr && clipUpperLeft_ != targetIsWindow_) {
        clipControl_(targetIsWindow_ ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        clipUpperLeft_ = targetIsWindow_;
    }
    if (targetIsWindow_) {
        cache_->BindDrawFramebuffer(0);
        return &windowFramebuffer_;
    }
    Attachment color = ColorAttachmentOf(renderTarget_);
    Attachment depth;
    bool stencil = false;
    if (withDepth && depthStencil_ != nullptr && EnsureSurfaceStorage(depthStencil_)) {
        depth.renderbuffer = depthStencil_->glRenderbuffer;
        stencil = depthStencil_->Desc().Format == D3DFMT_D24S8;
    }
    Framebuffer& framebuffer = framebuffers_[depth.renderbuffer != 0 ? 1 : 0];
    cache_->BindDrawFramebuffer(framebuffer.name);
    if (framebuffer.valid && color == framebuffer.color && depth == framebuffer.depth &&
        stencil == framebuffer.stencil) {
        return &framebuffer;
    }
    if (color.renderbuffer != 0) {
        gl_.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color.renderbuffer);
    } else {
        gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, color.target, color.texture, color.level);
    }
    gl_.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    if (depth.renderbuffer != 0) {
        gl_.FramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                    GL_RENDERBUFFER, depth.renderbuffer);
    }
    framebuffer.color = color;
    framebuffer.depth = depth;
    framebuffer.stencil = stencil;
    framebuffer.valid = true;
    GLenum status = gl_.CheckFramebufferStatus(GL_DRAW_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log("GL device: render target incomplete (0x%x)", status);
        framebuffer.valid = false;
        return nullptr;
    }
    HOST_GL_CHECK(gl_);
    return &framebuffer;
}

HRESULT GlDevice::OnSwapChainChanged() {
    for (Framebuffer& framebuffer : framebuffers_) framebuffer.valid = false;
    if (!EnsureSurfaceStorage(backBuffer_.get()) || (autoDepth_ && !EnsureSurfaceStorage(autoDepth_.get()))) {
        return D3DERR_NOTAVAILABLE;
    }
    samplerValid_.fill(false);
    window_->SetSwapInterval(params_.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    windowChannelsFit_ = WindowChannelsFit(params_.BackBufferFormat);
    backBufferInWindow_ = WindowFitsBackBuffer();
    if (backBufferInWindow_) {
        // A new back buffer starts opaque black, as its texture does.
        cache_->BindDrawFramebuffer(0);
        cache_->Enable(GL_SCISSOR_TEST, false);
        cache_->ColorMask(0xF);
        gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl_.Clear(GL_COLOR_BUFFER_BIT);
    }
    HOST_GL_CHECK(gl_);
    return D3D_OK;
}

bool GlDevice::WindowChannelsFit(D3DFORMAT format) {
    // The bound framebuffer's channel depths (compatibility-profile queries): red, green, blue, alpha.
    constexpr GLenum kBits[4] = {0x0D52, 0x0D53, 0x0D54, 0x0D55};
    cache_->BindDrawFramebuffer(0);
    GLint bits[4] = {0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) gl_.GetIntegerv(kBits[i], &bits[i]);
    return HOST_GL_CHECK(gl_) && bits[0] >= 8 && bits[1] >= 8 && bits[2] >= 8 &&
           (KeepsAlphaOpaque(format) || bits[3] >= 8);
}

HRESULT GlDevice::OnClear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color, float z,
                          std::uint32_t stencil) {
    D3DRECT area{static_cast<std::int32_t>(viewport_.X), static_cast<std::int32_t>(viewport_.Y),
                 static_cast<std::int32_t>(viewport_.X + viewport_.Width),
                 static_cast<std::int32_t>(viewport_.Y + viewport_.Height)};
    if (renderStates_[D3DRS_SCISSORTESTENABLE] != 0) {
        area.x1 = std::max(area.x1, scissor_.left);
        area.y1 = std::max(area.y1, scissor_.top);
        area.x2 = std::min(area.x2, scissor_.right);
        area.y2 = std::min(area.y2, scissor_.bottom);
    }
    z = std::clamp(z, 0.0f, 1.0f);
    Surface* depthStencil = depthStencil_;  // set whenever depth or stencil is cleared
    if (depthStencil == nullptr || depthStencil->Desc().Format != D3DFMT_D24S8) flags &= ~D3DCLEAR_STENCIL;
    const bool whole = depthStencil != nullptr && ClearsDepthStencilWhole(count, area);
    if (depthStencil != nullptr && depthStencil->glClearedDepth == z) flags &= ~D3DCLEAR_ZBUFFER;
    if (depthStencil != nullptr && depthStencil->glClearedStencil == stencil) flags &= ~D3DCLEAR_STENCIL;
    if (flags == 0) return D3D_OK;
    const Framebuffer* framebuffer = BindRenderTarget((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0);
    if (framebuffer == nullptr) return D3DERR_INVALIDCALL;
    GLbitfield bits = 0;
    if ((flags & D3DCLEAR_TARGET) != 0) {
        float c[4];
        ColorToFloats(color, c);
        if (KeepsAlphaOpaque(renderTarget_->Desc().Format)) c[3] = 1.0f;
        gl_.ClearColor(c[0], c[1], c[2], c[3]);
        cache_->ColorMask(0xF);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & D3DCLEAR_ZBUFFER) != 0) {
        gl_.ClearDepth(z);
        cache_->DepthMask(true);
        bits |= GL_DEPTH_BUFFER_BIT;
        ++depthClears_;
    }
    if ((flags & D3DCLEAR_STENCIL) != 0) {
        gl_.ClearStencil(static_cast<GLint>(stencil));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    cache_->Enable(GL_SCISSOR_TEST, true);
    const std::uint32_t pieces = count == 0 ? 1 : count;
    for (std::uint32_t i = 0; i < pieces; ++i) {
        D3DRECT r = area;
        if (count != 0) {
            r.x1 = std::max(r.x1, rects[i].x1);
            r.y1 = std::max(r.y1, rects[i].y1);
            r.x2 = std::min(r.x2, rects[i].x2);
            r.y2 = std::min(r.y2, rects[i].y2);
        }
        if (r.x1 >= r.x2 || r.y1 >= r.y2) continue;
        cache_->Scissor(r.x1, TargetRow(r.y1, r.y2 - r.y1), r.x2 - r.x1, r.y2 - r.y1);
        gl_.Clear(bits);
    }
    if ((bits & GL_COLOR_BUFFER_BIT) != 0 && renderTarget_->GetKind() == Surface::Kind::kTextureLevel) {
        renderTarget_->Store()->glMipsStale = true;
    }
    if ((bits & GL_DEPTH_BUFFER_BIT) != 0) {
        depthStencil->glClearedDepth = whole ? std::optional<float>(z) : std::nullopt;
    }
    if ((bits & GL_STENCIL_BUFFER_BIT) != 0) {
        depthStencil->glClearedStencil = whole ? std::optional<std::uint32_t>(stencil) : std::nullopt;
    }
    HOST_GL_CHECK(gl_);
    return D3D_OK;
}

// The engine clears depth at the start of every frame, most of which draw only 2D. A depth-stencil surface still
// holding the values of its last whole clear everywhere is not cleared to them again, in whole or in part: the
// clear would cost a pass over it, and a switch to the framebuffer with depth and back that splits the software
// renderer's frame.
bool GlDevice::ClearsDepthStencilWhole(std::uint32_t count, const D3DRECT& area) const {
    const D3DSURFACE_DESC& depth = depthStencil_->Desc();
    const D3DSURFACE_DESC& target = renderTarget_->Desc();
    return count == 0 && area.x1 <= 0 && area.y1 <= 0 && area.x2 >= static_cast<std::int32_t>(depth.Width) &&
           area.y2 >= static_cast<std::int32_t>(depth.Height) && target.Width >= depth.Width &&
           target.Height >= depth.Height;
}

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
    if (blend) {
        GLenum src, dst, srcAlpha, dstAlpha;
        BlendPair(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], &src, &dst);
        GLenum op = BlendOp(rs[D3DRS_BLENDOP]), opAlpha = op;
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
    std::uint32_t colorWrites = rs[D3DRS_COLORWRITEENABLE] & 0xF;
    if (KeepsAlphaOpaque(renderTarget_->Desc().Format)) colorWrites &= ~D3DCOLORWRITEENABLE_ALPHA;
    cache_->ColorMask(colorWrites);
}

// A texture of one level samples the same with or without a mipmap filter; leaving the mipmap filter out then
// spares the rasteriser the level-of-detail work on every pixel.
void GlDevice::ApplySampler(std::uint32_t stage, bool mipmapped) {
    const auto& s = samplerStates_[stage];
    cache_->BindSampler(static_cast<int>(stage), samplers_[stage]);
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
    const bool linearMag = s[D3DSAMP_MAGFILTER] >= D3DTEXF_LINEAR;
    const bool linearMin = s[D3DSAMP_MINFILTER] >= D3DTEXF_LINEAR;
    gl_.SamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, linearMag ? GL_LINEAR : GL_NEAREST);
    GLenum min;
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
    std::memcpy(&bias, &s[D3DSAMP_MIPMAPLODBIAS], sizeof bias);
    gl_.SamplerParameterf(sampler, GL_TEXTURE_LOD_BIAS, std::isfinite(bias) ? bias : 0.0f);
}

// Binds the stage's texture to a unit when it has the wanted kind; false (the stage reads white) otherwise.
bool GlDevice::BindStageTexture(int unit, std::uint32_t stage, GLenum wantedTarget) {
    TextureStore* store = StoreOf(textures_[stage]);
    const GLenum target = store == nullptr                        ? 0
                          : store->Type() == D3DRTYPE_CUBETEXTURE ? GL_TEXTURE_CUBE_MAP
                                                                  : GL_TEXTURE_2D;
    if (target != wantedTarget || !PrepareTexture(store, unit)) return false;
    ApplySampler(stage, store->glLevels > 1);
    if (unit != static_cast<int>(stage)) cache_->BindSampler(unit, samplers_[stage]);
    return true;
}

GlDevice::FixedProgram* GlDevice::FixedProgramFor(const FixedKey& key) {
    auto found = fixedPrograms_.find(key);
    if (found != fixedPrograms_.end()) return found->second.get();
    char constants[1024];
    std::snprintf(constants, sizeof constants,
                  "#version 330 core\n"
                  "const bool kFlat = %s;\n"
                  "const bool kAddSpecular = %s;\n"
                  "const int kAlphaFunc = %d;\n"
                  "const bool kTextureBound[2] = bool[2](%s, %s);\n"
                  "const bool kNearest[2] = bool[2](%s, %s);\n"
                  "const ivec3 kColorStage[2] = ivec3[2](ivec3(%d, %d, %d), ivec3(%d, %d, %d));\n"
                  "const ivec3 kAlphaStage[2] = ivec3[2](ivec3(%d, %d, %d), ivec3(%d, %d, %d));\n",
                  key[0] ? "true" : "false", key[1] ? "true" : "false", key[2], key[3] ? "true" : "false",
                  key[4] ? "true" : "false", key[17] ? "true" : "false", key[18] ? "true" : "false", key[5], key[6],
                  key[7], key[8], key[9], key[10], key[11], key[12], key[13], key[14], key[15], key[16]);
    const GLuint program = Link(gl_, fixedVertexShader_, std::string(constants) + kFixedFragmentSource);
    if (program == 0) return nullptr;
    auto u = [&](const char* name) { return gl_.GetUniformLocation(program, name); };
    auto entry = std::make_unique<FixedProgram>(FixedProgram{program,
                                                             u("uPretransformed"),
                                                             u("uViewport"),
                                                             u("uWorldView"),
                                                             u("uProjection"),
                                                             u("uNormalMatrix"),
                                                             u("uLighting"),
                                                             u("uNormalize"),
                                                             u("uLocalViewer"),
                                                             u("uHasDiffuse"),
                                                             u("uMaterialFromVertex"),
                                                             u("uMaterial"),
                                                             u("uPower"),
                                                             u("uAmbient"),
                                                             u("uLightCount"),
                                                             u("uLightType"),
                                                             u("uLightDiffuse"),
                                                             u("uLightSpecular"),
                                                             u("uLightAmbient"),
                                                             u("uLightPosition"),
                                                             u("uLightDirection"),
                                                             u("uLightAttenuation"),
                                                             u("uLightSpot"),
                                                             u("uTextureFactor"),
                                                             u("uAlphaRef")});
    cache_->UseProgram(program);
    gl_.Uniform1i(u("uTexture0"), 0);
    gl_.Uniform1i(u("uTexture1"), 1);
    return fixedPrograms_.emplace(key, std::move(entry)).first->second.get();
}

void GlDevice::SetupFixedProgram(bool pretransformed, bool hasNormal, bool hasDiffuse) {
    const auto& rs = renderStates_;
    const bool lighting = !pretransformed && rs[D3DRS_LIGHTING] != 0;
    FixedKey key{};
    key[0] = rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT;
    key[1] = lighting && rs[D3DRS_SPECULARENABLE] != 0;
    key[2] = rs[D3DRS_ALPHATESTENABLE] != 0
                 ? static_cast<GLint>(std::clamp<std::uint32_t>(rs[D3DRS_ALPHAFUNC], D3DCMP_NEVER, D3DCMP_ALWAYS))
                 : 0;
    for (std::uint32_t stage = 0; stage < 2; ++stage) {
        const auto& ss = stageStates_[stage];
        key[3 + stage] = BindStageTexture(static_cast<int>(stage), stage, GL_TEXTURE_2D);
        key[17 + stage] = samplerStates_[stage][D3DSAMP_MAGFILTER] == D3DTEXF_POINT &&
                          samplerStates_[stage][D3DSAMP_MINFILTER] == D3DTEXF_POINT;
        for (std::uint32_t i = 0; i < 3; ++i) {
            const std::uint32_t color[3] = {ss[D3DTSS_COLOROP], ss[D3DTSS_COLORARG1], ss[D3DTSS_COLORARG2]};
            const std::uint32_t alpha[3] = {ss[D3DTSS_ALPHAOP], ss[D3DTSS_ALPHAARG1], ss[D3DTSS_ALPHAARG2]};
            key[5 + stage * 3 + i] = static_cast<GLint>(color[i] & 0xFF);
            key[11 + stage * 3 + i] = static_cast<GLint>(alpha[i] & 0xFF);
        }
    }
    FixedProgram* program = FixedProgramFor(key);
    if (program == nullptr) return;
    const FixedProgram& u = *program;
    cache_->UseProgram(u.program);
    gl_.Uniform1i(u.pretransformed, pretransformed);
    const float viewport[4] = {static_cast<float>(viewport_.X), static_cast<float>(viewport_.Y),
                               static_cast<float>(viewport_.Width), static_cast<float>(viewport_.Height)};
    gl_.Uniform4fv(u.viewport, 1, viewport);
    gl_.Uniform1i(u.hasDiffuse, hasDiffuse);
    gl_.Uniform1i(u.lighting, lighting);
    if (!pretransformed) {
        const D3DMATRIX worldView = Multiply(world_, view_);
        gl_.UniformMatrix4fv(u.worldView, 1, GL_FALSE, &worldView.m[0][0]);
        gl_.UniformMatrix4fv(u.projection, 1, GL_FALSE, &projection_.m[0][0]);
        if (lighting) {
            float normal[9];
            Inverse3(worldView, normal);
            gl_.UniformMatrix3fv(u.normalMatrix, 1, GL_TRUE, normal);
            gl_.Uniform1i(u.normalize, rs[D3DRS_NORMALIZENORMALS] != 0 && hasNormal);
            gl_.Uniform1i(u.localViewer, rs[D3DRS_LOCALVIEWER] != 0);
            const bool colorVertex = rs[D3DRS_COLORVERTEX] != 0;
            const GLint fromVertex[4] = {colorVertex && rs[D3DRS_DIFFUSEMATERIALSOURCE] == D3DMCS_COLOR1,
                                         colorVertex && rs[D3DRS_AMBIENTMATERIALSOURCE] == D3DMCS_COLOR1,
                                         colorVertex && rs[D3DRS_SPECULARMATERIALSOURCE] == D3DMCS_COLOR1,
                                         colorVertex && rs[D3DRS_EMISSIVEMATERIALSOURCE] == D3DMCS_COLOR1};
            gl_.Uniform4iv(u.materialFromVertex, 1, fromVertex);
            gl_.Uniform4fv(u.material, 4, &material_.Diffuse.r);
            gl_.Uniform1f(u.power, material_.Power);
            float ambient[4];
            ColorToFloats(rs[D3DRS_AMBIENT], ambient);
            gl_.Uniform4fv(u.ambient, 1, ambient);
            GLint types[kMaxLights];
            float diffuse[kMaxLights][4], specular[kMaxLights][4], lightAmbient[kMaxLights][4];
            float position[kMaxLights][3], direction[kMaxLights][3], attenuation[kMaxLights][4], spot[kMaxLights][3];
            int count = 0;
            for (const auto& entry : lights_) {
                if (!entry.second.enabled || count == static_cast<int>(kMaxLights)) continue;
                const D3DLIGHT9& l = entry.second.light;
                types[count] = static_cast<GLint>(l.Type);
                std::memcpy(diffuse[count], &l.Diffuse, sizeof diffuse[count]);
                std::memcpy(specular[count], &l.Specular, sizeof specular[count]);
                std::memcpy(lightAmbient[count], &l.Ambient, sizeof lightAmbient[count]);
                const float p[4] = {l.Position.x, l.Position.y, l.Position.z, 1.0f};
                const float d[4] = {l.Direction.x, l.Direction.y, l.Direction.z, 0.0f};
                TransformRow(p, view_, position[count]);
                TransformRow(d, view_, direction[count]);
                float length =
                    std::sqrt(direction[count][0] * direction[count][0] + direction[count][1] * direction[count][1] +
                              direction[count][2] * direction[count][2]);
                if (length > 0.0f) {
                    for (float& c : direction[count]) c /= length;
                }
                attenuation[count][0] = l.Attenuation0;
                attenuation[count][1] = l.Attenuation1;
                attenuation[count][2] = l.Attenuation2;
                attenuation[count][3] = l.Range;
                spot[count][0] = std::cos(l.Theta / 2.0f);
                spot[count][1] = std::cos(l.Phi / 2.0f);
                spot[count][2] = l.Falloff;
                ++count;
            }
            gl_.Uniform1i(u.lightCount, count);
            if (count > 0) {
                gl_.Uniform1iv(u.lightType, count, types);
                gl_.Uniform4fv(u.lightDiffuse, count, &diffuse[0][0]);
                gl_.Uniform4fv(u.lightSpecular, count, &specular[0][0]);
                gl_.Uniform4fv(u.lightAmbient, count, &lightAmbient[0][0]);
                gl_.Uniform3fv(u.lightPosition, count, &position[0][0]);
                gl_.Uniform3fv(u.lightDirection, count, &direction[0][0]);
                gl_.Uniform4fv(u.lightAttenuation, count, &attenuation[0][0]);
                gl_.Uniform3fv(u.lightSpot, count, &spot[0][0]);
            }
        }
    }
    float factor[4];
    ColorToFloats(rs[D3DRS_TEXTUREFACTOR], factor);
    gl_.Uniform4fv(u.textureFactor, 1, factor);
    gl_.Uniform1f(u.alphaRef, static_cast<float>(rs[D3DRS_ALPHAREF] & 0xFF));
}

void GlDevice::SetupToonProgram() {
    const ToonUniforms& u = *toon_;
    cache_->UseProgram(toonProgram_);
    gl_.Uniform4fv(u.vertexConstants, 9, vertexConstants_[0].data());
    const float viewport[4] = {static_cast<float>(viewport_.X), static_cast<float>(viewport_.Y),
                               static_cast<float>(viewport_.Width), static_cast<float>(viewport_.Height)};
    gl_.Uniform4fv(u.viewport, 1, viewport);
    gl_.Uniform4fv(u.pixelConstants, static_cast<GLsizei>(kPixelConstants), pixelConstants_[0].data());
    const GLint bound[3] = {BindStageTexture(0, 0, GL_TEXTURE_CUBE_MAP), BindStageTexture(2, 2, GL_TEXTURE_2D),
                            BindStageTexture(3, 3, GL_TEXTURE_2D)};
    gl_.Uniform1iv(u.bound, 3, bound);
}

void GlDevice::SetupAttributes(const DrawRequest& draw, bool pretransformed) {
    cache_->BindArrayBuffer(vertexBuffer_);
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(draw.vertexCount) * draw.stride, draw.vertices,
                   GL_STREAM_DRAW);
    bool enabled[4] = {false, false, false, false};
    auto attribute = [&](GLuint location, GLint size, GLenum type, bool normalized, std::uint32_t offset) {
        gl_.EnableVertexAttribArray(location);
        gl_.VertexAttribPointer(location, size, type, normalized ? GL_TRUE : GL_FALSE,
                                static_cast<GLsizei>(draw.stride),
                                reinterpret_cast<const void*>(std::uintptr_t{offset}));
        enabled[location] = true;
    };
    if (vertexShader_ != nullptr) {
        for (const D3DVERTEXELEMENT9& e : declaration_->elements) {
            GLuint location = e.Usage == D3DDECLUSAGE_POSITION ? 0
                              : e.Usage == D3DDECLUSAGE_NORMAL ? 1
                              : e.Usage == D3DDECLUSAGE_COLOR  ? 2
                                                               : 3;
            if (e.Type == D3DDECLTYPE_D3DCOLOR) {
                attribute(location, GL_BGRA, GL_UNSIGNED_BYTE, true, e.Offset);
            } else {
                attribute(location, e.Type + 1, GL_FLOAT, false, e.Offset);
            }
        }
    } else {
        std::uint32_t offset = 0;
        attribute(0, pretransformed ? 4 : 3, GL_FLOAT, false, 0);
        offset = pretransformed ? 16 : 12;
        if ((fvf_ & D3DFVF_NORMAL) != 0) {
            attribute(1, 3, GL_FLOAT, false, offset);
            offset += 12;
        }
        if ((fvf_ & D3DFVF_DIFFUSE) != 0) {
            attribute(2, GL_BGRA, GL_UNSIGNED_BYTE, true, offset);
            offset += 4;
        }
        if ((fvf_ & D3DFVF_TEX1) != 0) attribute(3, 2, GL_FLOAT, false, offset);
    }
    static const float kDefaults[4][4] = {{0, 0, 0, 1}, {0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 1}};
    for (GLuint location = 0; location < 4; ++location) {
        if (enabled[location]) continue;
        gl_.DisableVertexAttribArray(location);
        gl_.VertexAttrib4f(location, kDefaults[location][0], kDefaults[location][1], kDefaults[location][2],
                           kDefaults[location][3]);
    }
}

HRESULT GlDevice::OnDraw(const DrawRequest& draw) {
    const bool depth = renderStates_[D3DRS_ZENABLE] != D3DZB_FALSE && depthStencil_ != nullptr;
    if (BindRenderTarget(depth) == nullptr) return D3DERR_INVALIDCALL;
    const bool programs = vertexShader_ != nullptr;
    const bool pretransformed = !programs && (fvf_ & D3DFVF_POSITION_MASK) == D3DFVF_XYZRHW;
    ApplyOutputStates(pretransformed);
    // Draws never write stencil here.
    if (depth && renderStates_[D3DRS_ZWRITEENABLE] != 0) depthStencil_->glClearedDepth.reset();
    const bool twoD = !programs && !depth && Setup2dProgram(pretransformed, draw);
    if (twoD) {
        ++twoDDraws_;
    } else if (programs) {
        SetupToonProgram();
    } else {
        SetupFixedProgram(pretransformed, (fvf_ & D3DFVF_NORMAL) != 0, (fvf_ & D3DFVF_DIFFUSE) != 0);
    }
    SetupAttributes(draw, pretransformed);
    Submit(draw, twoD);
    if (renderTarget_->GetKind() == Surface::Kind::kTextureLevel) renderTarget_->Store()->glMipsStale = true;
    if (!HOST_GL_CHECK(gl_)) return D3DERR_DRIVERINTERNALERROR;
    return D3D_OK;
}

// Mesa's software renderer cuts a larger draw into pieces that are not whole quads, and those take its slow path;
// triangle lists are sent in pieces of whole quads (two triangles, six vertices) below its limits.
void GlDevice::Submit(const DrawRequest& draw, bool inQuadPieces) {
    constexpr GLsizei kVerticesPerPiece = 682 * 6;
    constexpr GLsizei kIndicesPerPiece = 170 * 6;
    const GLenum mode = PrimitiveMode(draw.type);
    const auto count = static_cast<GLsizei>(draw.elementCount);
    GLsizei piece = count;
    if (inQuadPieces && mode == GL_TRIANGLES) piece = draw.indices != nullptr ? kIndicesPerPiece : kVerticesPerPiece;
    if (draw.indices != nullptr) {
        gl_.BufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(draw.elementCount) * 2, draw.indices,
                       GL_STREAM_DRAW);
    }
    for (GLsizei first = 0; first < count; first += piece) {
        const GLsizei n = std::min(piece, count - first);
        if (draw.indices != nullptr) {
            gl_.DrawElementsBaseVertex(mode, n, GL_UNSIGNED_SHORT,
                                       reinterpret_cast<const void*>(std::uintptr_t{2u} * first), draw.baseVertex);
        } else {
            gl_.DrawArrays(mode, first, n);
        }
    }
}

namespace {

// A stage's colour or alpha as the 2D program can make it: a product of the texture, the vertex colour and the
// texture factor, each at most once.
struct Product {
    bool texture = false, diffuse = false, factor = false;
};

// The product an operation of stage 0 makes; false when it is not a plain product of those.
bool StageProduct(std::uint32_t op, std::uint32_t arg1, std::uint32_t arg2, bool textureBound, Product* out) {
    std::uint32_t args[2];
    int count = 0;
    switch (op) {
        case D3DTOP_DISABLE:
            out->diffuse = true;
            return true;
        case D3DTOP_SELECTARG1:
            args[count++] = arg1;
            break;
        case D3DTOP_SELECTARG2:
            args[count++] = arg2;
            break;
        case D3DTOP_MODULATE:
            args[count++] = arg1;
            args[count++] = arg2;
            break;
        default:
            return false;
    }
    for (int i = 0; i < count; ++i) {
        bool* term;
        switch (args[i]) {
            case D3DTA_DIFFUSE:
            case D3DTA_CURRENT:  // stage 0's current colour is the diffuse one
                term = &out->diffuse;
                break;
            case D3DTA_TEXTURE:
                if (!textureBound) continue;  // an unbound texture reads white
                term = &out->texture;
                break;
            case D3DTA_TFACTOR:
                term = &out->factor;
                break;
            default:
                return false;
        }
        if (*term) return false;
        *term = true;
    }
    return true;
}

// Whether each of the vertices has all the bits of the mask set in its diffuse colour, found at the offset.
bool DiffuseHasAll(const std::uint8_t* vertices, std::uint32_t count, std::uint32_t stride, std::uint32_t offset,
                   std::uint32_t mask) {
    const std::uint8_t* vertex = vertices + offset;
    for (std::uint32_t i = 0; i < count; ++i, vertex += stride) {
        std::uint32_t color;
        std::memcpy(&color, vertex, sizeof color);
        if ((color & mask) != mask) return false;
    }
    return true;
}

}  // namespace

bool GlDevice::Setup2dProgram(bool pretransformed, const DrawRequest& draw) {
    const auto& rs = renderStates_;
    if (!twoDEnabled_ || (fvf_ & D3DFVF_NORMAL) != 0 || (!pretransformed && rs[D3DRS_LIGHTING] != 0) ||
        rs[D3DRS_SHADEMODE] == D3DSHADE_FLAT || rs[D3DRS_FILLMODE] != D3DFILL_SOLID ||
        (rs[D3DRS_ALPHATESTENABLE] != 0 && !AlphaTestIsNoOp())) {
        return false;
    }
    const auto& stage0 = stageStates_[0];
    Product rgb, alpha;
    if (stage0[D3DTSS_COLOROP] == D3DTOP_DISABLE) {
        rgb.diffuse = alpha.diffuse = true;
    } else {
        if (stageStates_[1][D3DTSS_COLOROP] != D3DTOP_DISABLE) return false;
        const bool bound = BindStageTexture(0, 0, GL_TEXTURE_2D);
        if (!StageProduct(stage0[D3DTSS_COLOROP], stage0[D3DTSS_COLORARG1], stage0[D3DTSS_COLORARG2], bound, &rgb) ||
            !StageProduct(stage0[D3DTSS_ALPHAOP], stage0[D3DTSS_ALPHAARG1], stage0[D3DTSS_ALPHAARG2], bound, &alpha)) {
            return false;
        }
    }
    // When the colours the texture is multiplied by are all white, it is drawn alone.
    bool white = rgb.texture && alpha.texture;
    if (white && (rgb.factor || alpha.factor)) {
        const std::uint32_t mask = (rgb.factor ? 0x00FFFFFFu : 0u) | (alpha.factor ? 0xFF000000u : 0u);
        white = (rs[D3DRS_TEXTUREFACTOR] & mask) == mask;
    }
    if (white && (rgb.diffuse || alpha.diffuse) && (fvf_ & D3DFVF_DIFFUSE) != 0) {
        const std::uint32_t mask = (rgb.diffuse ? 0x00FFFFFFu : 0u) | (alpha.diffuse ? 0xFF000000u : 0u);
        white = DiffuseHasAll(draw.vertices, draw.vertexCount, draw.stride, pretransformed ? 16 : 12, mask);
    }
    TwoDProgram* program = TwoDProgramFor(white ? 4 : (rgb.texture ? 1 : 0) | (alpha.texture ? 2 : 0));
    if (program == nullptr) return false;
    if (white) ++textureOnlyDraws_;
    cache_->UseProgram(program->program);
    const float viewport[4] = {static_cast<float>(viewport_.X), static_cast<float>(viewport_.Y),
                               static_cast<float>(viewport_.Width), static_cast<float>(viewport_.Height)};
    gl_.Uniform4fv(program->viewport, 1, viewport);
    gl_.Uniform1i(program->pretransformed, pretransformed);
    if (!pretransformed) {
        const D3DMATRIX worldView = Multiply(world_, view_);
        gl_.UniformMatrix4fv(program->worldView, 1, GL_FALSE, &worldView.m[0][0]);
        gl_.UniformMatrix4fv(program->projection, 1, GL_FALSE, &projection_.m[0][0]);
    }
    const float useDiffuse[4] = {rgb.diffuse ? 1.0f : 0.0f, rgb.diffuse ? 1.0f : 0.0f, rgb.diffuse ? 1.0f : 0.0f,
                                 alpha.diffuse ? 1.0f : 0.0f};
    gl_.Uniform4fv(program->useDiffuse, 1, useDiffuse);
    float factor[4];
    ColorToFloats(rs[D3DRS_TEXTUREFACTOR], factor);
    for (int i = 0; i < 4; ++i) {
        if (!(i < 3 ? rgb.factor : alpha.factor)) factor[i] = 1.0f;
    }
    gl_.Uniform4fv(program->factor, 1, factor);
    // The general program's nudge for point sampling, moved to the vertices: the same shift everywhere.
    float shift[2] = {0.0f, 0.0f};
    TextureStore* store = StoreOf(textures_[0]);
    if ((rgb.texture || alpha.texture) && samplerStates_[0][D3DSAMP_MAGFILTER] == D3DTEXF_POINT &&
        samplerStates_[0][D3DSAMP_MINFILTER] == D3DTEXF_POINT) {
        shift[0] = 1.0f / 256.0f / static_cast<float>(store->Width());
        shift[1] = 1.0f / 256.0f / static_cast<float>(store->Height());
    }
    gl_.Uniform2fv(program->texCoordShift, 1, shift);
    return true;
}

// The engine's 2D drawing keeps an alpha test that only drops fully transparent pixels. Under a blend where the
// source counts by its alpha only (source factor zero or source alpha, destination one or inverse source alpha,
// added), such a pixel leaves the target as it was, so the test can go and the draw can stay on the 2D path.
bool GlDevice::AlphaTestIsNoOp() const {
    const auto& rs = renderStates_;
    const std::uint32_t func = rs[D3DRS_ALPHAFUNC], ref = rs[D3DRS_ALPHAREF] & 0xFF;
    if (func == D3DCMP_ALWAYS) return true;
    const bool dropsOnlyZero = (func == D3DCMP_GREATEREQUAL && ref <= 1) || (func == D3DCMP_GREATER && ref == 0) ||
                               (func == D3DCMP_NOTEQUAL && ref == 0);
    if (!dropsOnlyZero || rs[D3DRS_ALPHABLENDENABLE] == 0) return false;
    auto keepsTarget = [](std::uint32_t src, std::uint32_t dst, std::uint32_t op) {
        return (src == D3DBLEND_ZERO || src == D3DBLEND_SRCALPHA) &&
               (dst == D3DBLEND_ONE || dst == D3DBLEND_INVSRCALPHA) && op == D3DBLENDOP_ADD;
    };
    const bool separate = rs[D3DRS_SEPARATEALPHABLENDENABLE] != 0;
    return keepsTarget(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], rs[D3DRS_BLENDOP]) &&
           (!separate || keepsTarget(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], rs[D3DRS_BLENDOPALPHA]));
}

GlDevice::TwoDProgram* GlDevice::TwoDProgramFor(int variant) {
    std::unique_ptr<TwoDProgram>& entry = twoDPrograms_[variant];
    if (entry) return entry.get();
    const GLuint program = Link(gl_, twoDVertexShader_, k2dFragmentSources[variant]);
    if (program == 0) return nullptr;
    auto u = [&](const char* name) { return gl_.GetUniformLocation(program, name); };
    entry.reset(new TwoDProgram{program, u("uPretransformed"), u("uViewport"), u("uWorldView"), u("uProjection"),
                                u("uUseDiffuse"), u("uFactor"), u("uTexCoordShift")});
    cache_->UseProgram(program);
    gl_.Uniform1i(u("uTexture0"), 0);
    return entry.get();
}

HRESULT GlDevice::OnPresent() {
    DeleteRetired();
    if (!backBufferInWindow_) {
        int width = 0, height = 0;
        window_->GetDrawableSize(&width, &height);
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
        gl_.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer_->glTexture, 0);
        gl_.ReadBuffer(GL_COLOR_ATTACHMENT0);
        cache_->BindDrawFramebuffer(0);
        cache_->Enable(GL_SCISSOR_TEST, false);
        cache_->ColorMask(0xF);
        const GLint w = static_cast<GLint>(params_.BackBufferWidth), h = static_cast<GLint>(params_.BackBufferHeight);
        // Row 0 of the back buffer is the top of the picture; GL windows count rows from the bottom.
        gl_.BlitFramebuffer(0, 0, w, h, 0, height, width, 0, GL_COLOR_BUFFER_BIT,
                            (width == w && height == h) ? GL_NEAREST : GL_LINEAR);
    }
    window_->SwapBuffers();
    pacer_->FrameSubmitted();
    // The swap chain discards, so the next frame may start in the window whatever this one drew into.
    backBufferInWindow_ = WindowFitsBackBuffer();
    if (!HOST_GL_CHECK(gl_)) return D3DERR_DRIVERINTERNALERROR;
    return D3D_OK;
}

void GlDevice::SetDrawIntoWindowEnabled(bool on) {
    drawIntoWindowEnabled_ = on;
    if (!on && backBufferInWindow_) CopyWindowToBackBufferTexture(true);
}

bool GlDevice::WindowFitsBackBuffer() {
    int width = 0, height = 0;
    window_->GetDrawableSize(&width, &height);
    return drawIntoWindowEnabled_ && clipControl_ != nullptr && windowChannelsFit_ &&
           width == static_cast<int>(params_.BackBufferWidth) && height == static_cast<int>(params_.BackBufferHeight);
}

void GlDevice::CopyWindowToBackBufferTexture(bool move) {
    if (!EnsureSurfaceStorage(backBuffer_.get())) return;
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl_.ReadBuffer(GL_BACK);
    cache_->BindDrawFramebuffer(readFramebuffer_);
    gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer_->glTexture, 0);
    cache_->Enable(GL_SCISSOR_TEST, false);
    cache_->ColorMask(0xF);
    const GLint w = static_cast<GLint>(params_.BackBufferWidth), h = static_cast<GLint>(params_.BackBufferHeight);
    gl_.BlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The name serves as the read framebuffer elsewhere: leave nothing attached for drawing.
    gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    if (move) backBufferInWindow_ = false;
    HOST_GL_CHECK(gl_);
}

GLint GlDevice::TargetRow(std::int32_t top, std::int32_t height) const {
    if (!targetIsWindow_) return top;
    return static_cast<GLint>(params_.BackBufferHeight) - top - height;
}

HRESULT GlDevice::OnReadBack(Surface* renderTarget, Surface* destination) {
    DeleteRetired();
    GlFormat format;
    if (!GlFormatOf(destination->Desc().Format, false, &format) || format.format == 0) return D3DERR_INVALIDCALL;
    // A copy for reading only: the frame goes on drawing into the window.
    if (renderTarget == backBuffer_.get() && backBufferInWindow_) CopyWindowToBackBufferTexture(false);
    Attachment source = ColorAttachmentOf(renderTarget);
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
    if (source.renderbuffer != 0) {
        gl_.FramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, source.renderbuffer);
    } else {
        gl_.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, source.target, source.texture,
                                 source.level);
    }
    gl_.ReadBuffer(GL_COLOR_ATTACHMENT0);
    PixelLevel* pixels = destination->Pixels();
    std::lock_guard<std::mutex> lock(destination->PixelMutex());
    if (pixels->locked) {
        Log("GetRenderTargetData: the destination surface is locked");
        return D3DERR_INVALIDCALL;
    }
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.PixelStorei(GL_PACK_ROW_LENGTH,
                    static_cast<GLint>(pixels->pitch / FormatBytesPerPixel(destination->Desc().Format)));
    gl_.ReadPixels(0, 0, static_cast<GLsizei>(pixels->width), static_cast<GLsizei>(pixels->height), format.format,
                   format.type, pixels->bytes.data());
    gl_.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (!HOST_GL_CHECK(gl_)) return D3DERR_DRIVERINTERNALERROR;
    return D3D_OK;
}

void GlDevice::OnCursorImage(const std::uint32_t* pixels, int width, int height, int hotX, int hotY) {
    window_->SetCursorImage(pixels, width, height, hotX, hotY);
}

void GlDevice::OnCursorPosition(int x, int y) { window_->WarpCursor(x, y); }

}  // namespace host
