#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "host/d3d9/gldevice.h"
#include "host/d3d9/gldevicecommon.h"
#include "host/d3d9/glprograms.h"

namespace host {

using gldetail::ColorToFloats;
using gldetail::KeepsAlphaOpaque;
using gldetail::Link;

namespace {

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

// How far past the viewport a cut quad still reaches, in pixels.
constexpr float kCutMargin = 2.0f;

// Where a point lands on the target under the transform, and its clip w; false when it lies behind the eye.
bool ToTarget(const D3DMATRIX& m, const D3DVIEWPORT9& viewport, const float p[3], float* x, float* y, float* w) {
    float clip[4];
    for (int j = 0; j < 4; ++j) clip[j] = p[0] * m.m[0][j] + p[1] * m.m[1][j] + p[2] * m.m[2][j] + m.m[3][j];
    if (!(clip[3] > 0.0f)) return false;
    *x = static_cast<float>(viewport.X) + (clip[0] / clip[3] + 1.0f) * 0.5f * viewport.Width;
    *y = static_cast<float>(viewport.Y) + (1.0f - clip[1] / clip[3]) * 0.5f * viewport.Height;
    *w = clip[3];
    return true;
}

}  // namespace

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
    // Blending that can only write the source costs Mesa's software renderer a read of every pixel beneath.
    bool blendOff = renderStates_[D3DRS_ALPHABLENDENABLE] == 0;
    if (twoD && !blendOff && BlendWritesSourceOnly(twoDOpaqueSource_)) {
        cache_->Enable(GL_BLEND, false);
        ++blendsLeftOff_;
        blendOff = true;
    }
    // A target that keeps its alpha at one has its alpha writes masked; an unblended draw whose source alpha is one
    // writes that one anyway, and with every channel written the software renderer drops whatever earlier draws
    // left queued under the tiles it covers (a sky behind a scene's opaque background costs nothing).
    if (twoD && blendOff && twoDOpaqueSource_ && renderStates_[D3DRS_COLORWRITEENABLE] == 0xF &&
        KeepsAlphaOpaque(renderTarget_->Desc().Format)) {
        cache_->ColorMask(0xF);
        ++alphaWritesKept_;
    }
    // A fill of the whole viewport in one colour is a clear, which that renderer does without shading a pixel.
    D3DCOLOR fill = 0;
    if (twoD && twoDColorOnly_ && blendOff && renderStates_[D3DRS_COLORWRITEENABLE] == 0xF &&
        FillsViewport(draw, pretransformed, &fill)) {
        ++fillsCleared_;
        return OnClear(0, nullptr, D3DCLEAR_TARGET, fill, 1.0f, 0);
    }
    DrawRequest submitted = draw;
    if (twoD && ClipQuadsToViewport(draw, pretransformed, &submitted)) ++quadsClipped_;
    SetupAttributes(submitted, pretransformed);
    Submit(submitted, twoD);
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
    // Whether the vertices' alpha is known to be full, found by the pass that found them white.
    bool diffuseAlphaFull = false;
    if (white && (rgb.diffuse || alpha.diffuse) && (fvf_ & D3DFVF_DIFFUSE) != 0) {
        const std::uint32_t mask = (rgb.diffuse ? 0x00FFFFFFu : 0u) | (alpha.diffuse ? 0xFF000000u : 0u);
        white = DiffuseHasAll(draw.vertices, draw.vertexCount, draw.stride, pretransformed ? 16 : 12, mask);
        diffuseAlphaFull = white && alpha.diffuse;
    }
    TwoDProgram* program = TwoDProgramFor(white ? 4 : (rgb.texture ? 1 : 0) | (alpha.texture ? 2 : 0), pretransformed);
    if (program == nullptr) return false;
    twoDColorOnly_ = !rgb.texture && !alpha.texture && !rgb.factor && !alpha.factor;
    twoDOpaqueSource_ =
        SourceAlphaIsOne(alpha.texture, alpha.diffuse, alpha.factor, pretransformed, diffuseAlphaFull, draw);
    if (white) ++textureOnlyDraws_;
    cache_->UseProgram(program->program);
    const float viewport[4] = {static_cast<float>(viewport_.X), static_cast<float>(viewport_.Y),
                               static_cast<float>(viewport_.Width), static_cast<float>(viewport_.Height)};
    gl_.Uniform4fv(program->viewport, 1, viewport);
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

// Mesa's software renderer cuts a triangle that reaches far past the viewport into pieces, which are not whole quads
// and take its slow path (the sky, 2048 rows high, shows 768 of them). The quads of a 2D draw are cut down to the
// viewport and a margin here where that cannot change a pixel: a triangle list's every six vertices, or a fan's or
// strip's four, whose corners are those of a rectangle on the target, whose two triangles tile it, of one colour and
// with the other values affine across it. Other quads are drawn as they are.
bool GlDevice::QuadLayoutOf(const DrawRequest& draw, bool pretransformed, QuadLayout* layout) const {
    const GLenum mode = PrimitiveMode(draw.type);
    const std::uint32_t n = draw.elementCount;
    const bool list = mode == GL_TRIANGLES && n % 6 == 0 && n > 0;
    if (draw.indices != nullptr || draw.vertexCount < n ||
        !(list || ((mode == GL_TRIANGLE_FAN || mode == GL_TRIANGLE_STRIP) && n == 4))) {
        return false;
    }
    if ((fvf_ & ~(D3DFVF_POSITION_MASK | D3DFVF_DIFFUSE | D3DFVF_TEX1)) != 0) return false;
    layout->pretransformed = pretransformed;
    layout->positionBytes = pretransformed ? 16 : 12;
    layout->diffuse = (fvf_ & D3DFVF_DIFFUSE) != 0;
    layout->textured = (fvf_ & D3DFVF_TEX1) != 0;
    layout->texOffset = layout->positionBytes + (layout->diffuse ? 4 : 0);
    layout->stride = draw.stride;
    if (draw.stride < layout->texOffset + (layout->textured ? 8 : 0)) return false;
    if (!pretransformed) layout->transform = Multiply(Multiply(world_, view_), projection_);
    layout->triangles = list ? 0 : mode == GL_TRIANGLE_FAN ? 1 : 2;
    return true;
}

// Pixel centres lie on whole coordinates; a fill counts as covering the viewport when every centre in it is a
// quarter of a pixel inside, so that no rounding can move an edge across one.
bool GlDevice::FillsViewport(const DrawRequest& draw, bool pretransformed, D3DCOLOR* color) const {
    QuadLayout layout;
    Quad quad;
    if (!QuadLayoutOf(draw, pretransformed, &layout) || draw.elementCount != (layout.triangles == 0 ? 6u : 4u) ||
        !ReadQuad(layout, draw.vertices, &quad)) {
        return false;
    }
    *color = layout.diffuse ? quad.color : 0xFFFFFFFFu;
    constexpr float kInside = 0.25f;
    return (*color >> 24) == 0xFF && quad.x0 <= static_cast<float>(viewport_.X) - kInside &&
           quad.y0 <= static_cast<float>(viewport_.Y) - kInside &&
           quad.x1 >= static_cast<float>(viewport_.X + viewport_.Width) - 1.0f + kInside &&
           quad.y1 >= static_cast<float>(viewport_.Y + viewport_.Height) - 1.0f + kInside;
}

bool GlDevice::ClipQuadsToViewport(const DrawRequest& draw, bool pretransformed, DrawRequest* out) {
    QuadLayout layout;
    if (!QuadLayoutOf(draw, pretransformed, &layout)) return false;
    const std::uint32_t n = draw.elementCount;
    const std::uint32_t perQuad = layout.triangles == 0 ? 6 : 4;
    if (InsideViewport(layout, draw.vertices, n)) return false;
    bool cut = false;
    for (std::uint32_t first = 0; first < n; first += perQuad) {
        const std::uint8_t* quad = draw.vertices + std::size_t{first} * draw.stride;
        if (!cut) {
            // Nothing is copied until a quad is cut; the quads before it go over unchanged.
            if (!CutQuad(layout, quad, nullptr)) continue;
            clippedVertices_.assign(draw.vertices, draw.vertices + std::size_t{n} * draw.stride);
            cut = true;
        }
        CutQuad(layout, quad, clippedVertices_.data() + std::size_t{first} * draw.stride);
    }
    if (!cut) return false;
    *out = draw;
    out->vertices = clippedVertices_.data();
    out->vertexCount = n;
    return true;
}

// Whether all the vertices lie well inside the viewport, found from their bounds: a box of positions, whose corners
// are transformed when the vertices are. The common draw, nothing of it past the edges, is passed over this way
// without looking at each quad.
bool GlDevice::InsideViewport(const QuadLayout& layout, const std::uint8_t* vertices, std::uint32_t count) const {
    float low[3], high[3];
    std::memcpy(low, vertices, sizeof low);
    std::memcpy(high, vertices, sizeof high);
    for (std::uint32_t i = 1; i < count; ++i) {
        float p[3];
        std::memcpy(p, vertices + std::size_t{i} * layout.stride, sizeof p);
        for (int k = 0; k < 3; ++k) {
            low[k] = std::min(low[k], p[k]);
            high[k] = std::max(high[k], p[k]);
        }
    }
    float x0 = low[0], x1 = high[0], y0 = low[1], y1 = high[1];
    if (!layout.pretransformed) {
        const D3DMATRIX& m = layout.transform;
        x0 = y0 = INFINITY;
        x1 = y1 = -INFINITY;
        for (int c = 0; c < 8; ++c) {
            const float p[3] = {(c & 1) ? high[0] : low[0], (c & 2) ? high[1] : low[1], (c & 4) ? high[2] : low[2]};
            float x, y, w;
            if (!ToTarget(m, viewport_, p, &x, &y, &w)) return false;
            x0 = std::min(x0, x);
            x1 = std::max(x1, x);
            y0 = std::min(y0, y);
            y1 = std::max(y1, y);
        }
    }
    // A quad a few pixels past the edges is not worth its cut.
    return x0 >= static_cast<float>(viewport_.X) - 2 * kCutMargin &&
           y0 >= static_cast<float>(viewport_.Y) - 2 * kCutMargin &&
           x1 <= static_cast<float>(viewport_.X + viewport_.Width) + 2 * kCutMargin &&
           y1 <= static_cast<float>(viewport_.Y + viewport_.Height) + 2 * kCutMargin;
}

// Reads the quad's vertices (six of a list, four of a fan or strip); false unless its corners are those of a
// rectangle on the target, its two triangles tile it, it has one colour and its other values are affine across it.
bool GlDevice::ReadQuad(const QuadLayout& layout, const std::uint8_t* vertices, Quad* quad) const {
    constexpr int kValues = Quad::kValues;
    const std::uint32_t n = layout.triangles == 0 ? 6 : 4;
    float screen[6][2] = {};
    auto& values = quad->values;
    float w0 = 0.0f;
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint8_t* vertex = vertices + std::size_t{i} * layout.stride;
        std::memcpy(values[i], vertex, layout.positionBytes);
        if (layout.textured) std::memcpy(values[i] + 4, vertex + layout.texOffset, 8);
        if (layout.pretransformed) {
            screen[i][0] = values[i][0];
            screen[i][1] = values[i][1];
            continue;
        }
        float w = 0.0f;
        if (!ToTarget(layout.transform, viewport_, values[i], &screen[i][0], &screen[i][1], &w)) return false;
        if (i == 0) w0 = w;
        // Interpolation is affine on the target only where w is the same at every corner.
        if (w != w0) return false;
    }
    float x0 = screen[0][0], x1 = x0, y0 = screen[0][1], y1 = y0;
    for (std::uint32_t i = 1; i < n; ++i) {
        x0 = std::min(x0, screen[i][0]);
        x1 = std::max(x1, screen[i][0]);
        y0 = std::min(y0, screen[i][1]);
        y1 = std::max(y1, screen[i][1]);
    }
    if (!(x0 < x1 && y0 < y1)) return false;
    quad->x0 = x0;
    quad->x1 = x1;
    quad->y0 = y0;
    quad->y1 = y1;
    // Corners numbered 0 to 3: bit 0 set on the right, bit 1 at the bottom. Vertices at one corner are the same.
    auto& corner = quad->corner;
    auto& first = quad->first;
    std::fill(first, first + 4, -1);
    for (std::uint32_t i = 0; i < n; ++i) {
        const bool onRight = screen[i][0] == x1, atBottom = screen[i][1] == y1;
        if ((!onRight && screen[i][0] != x0) || (!atBottom && screen[i][1] != y0)) return false;
        corner[i] = (onRight ? 1 : 0) | (atBottom ? 2 : 0);
        int& seen = first[corner[i]];
        if (seen < 0) {
            seen = static_cast<int>(i);
        } else if (std::memcmp(vertices + std::size_t{i} * layout.stride,
                               vertices + static_cast<std::size_t>(seen) * layout.stride, layout.stride) != 0) {
            return false;
        }
    }
    if (std::find(first, first + 4, -1) != first + 4) return false;
    // Two triangles tile the rectangle when each leaves out one corner and those corners are opposite.
    static const int kTriangles[3][2][3] = {{{0, 1, 2}, {3, 4, 5}}, {{0, 1, 2}, {0, 2, 3}}, {{0, 1, 2}, {1, 2, 3}}};
    const int(&triangles)[2][3] = kTriangles[layout.triangles];
    int missing[2];
    for (int t = 0; t < 2; ++t) {
        int mask = 0;
        for (int k = 0; k < 3; ++k) mask |= 1 << corner[triangles[t][k]];
        if (__builtin_popcount(static_cast<unsigned>(mask)) != 3) return false;
        missing[t] = __builtin_ctz(static_cast<unsigned>(~mask & 0xF));
    }
    if ((missing[0] ^ missing[1]) != 3) return false;
    if (layout.diffuse) {
        std::uint32_t colors[4];
        for (int c = 0; c < 4; ++c) {
            std::memcpy(&colors[c],
                        vertices + static_cast<std::size_t>(first[c]) * layout.stride + layout.positionBytes, 4);
        }
        if (colors[1] != colors[0] || colors[2] != colors[0] || colors[3] != colors[0]) return false;
        quad->color = colors[0];
    }
    const float* a[4] = {values[first[0]], values[first[1]], values[first[2]], values[first[3]]};
    for (int k = 0; k < kValues; ++k) {
        const float predicted = a[1][k] + a[2][k] - a[0][k];
        const float scale = std::max({std::fabs(a[0][k]), std::fabs(a[1][k]), std::fabs(a[2][k]), 1.0f});
        if (std::fabs(a[3][k] - predicted) > 1e-5f * scale) return false;
    }
    return true;
}

// Whether the quad reaches past the viewport and can be cut; when so and cut is given, the cut vertices are written
// there.
bool GlDevice::CutQuad(const QuadLayout& layout, const std::uint8_t* vertices, std::uint8_t* cut) const {
    constexpr int kValues = Quad::kValues;
    Quad quad;
    if (!ReadQuad(layout, vertices, &quad)) return false;
    const float x0 = quad.x0, x1 = quad.x1, y0 = quad.y0, y1 = quad.y1;
    const float left = static_cast<float>(viewport_.X) - kCutMargin;
    const float top = static_cast<float>(viewport_.Y) - kCutMargin;
    const float right = static_cast<float>(viewport_.X + viewport_.Width) + kCutMargin;
    const float bottom = static_cast<float>(viewport_.Y + viewport_.Height) + kCutMargin;
    if ((x0 >= left && x1 <= right && y0 >= top && y1 <= bottom) || x1 <= left || x0 >= right || y1 <= top ||
        y0 >= bottom) {
        return false;
    }
    if (cut == nullptr) return true;
    const std::uint32_t n = layout.triangles == 0 ? 6 : 4;
    const auto& corner = quad.corner;
    const float* a[4] = {quad.values[quad.first[0]], quad.values[quad.first[1]], quad.values[quad.first[2]],
                         quad.values[quad.first[3]]};

    // The cut corners' values, bilinear from the four: exact where a side stays.
    const float edges[4] = {std::max(x0, left), std::min(x1, right), std::max(y0, top), std::min(y1, bottom)};
    const float tx[2] = {(edges[0] - x0) / (x1 - x0), (edges[1] - x0) / (x1 - x0)};
    const float ty[2] = {(edges[2] - y0) / (y1 - y0), (edges[3] - y0) / (y1 - y0)};
    for (std::uint32_t i = 0; i < n; ++i) {
        const float t = tx[corner[i] & 1], u = ty[corner[i] >> 1];
        float v[kValues];
        for (int k = 0; k < kValues; ++k) {
            v[k] = (1.0f - t) * (1.0f - u) * a[0][k] + t * (1.0f - u) * a[1][k] + (1.0f - t) * u * a[2][k] +
                   t * u * a[3][k];
        }
        std::uint8_t* vertex = cut + std::size_t{i} * layout.stride;
        std::memcpy(vertex, v, layout.positionBytes);
        if (layout.textured) std::memcpy(vertex + layout.texOffset, v + 4, 8);
    }
    return true;
}

// Whether every pixel of a 2D draw whose alpha is the product of the texture's, the vertices' and the factor's (those
// set) comes out with alpha one: each factor of it is one
// everywhere, the texture sampled only inside its opaque texels.
// The vertices are read last, and not at all when they are known white: a large batch of sprites from a texture
// with any alpha in it is answered without a pass over its vertices.
bool GlDevice::SourceAlphaIsOne(bool texture, bool diffuse, bool factor, bool pretransformed, bool diffuseWhite,
                                const DrawRequest& draw) const {
    if (factor && (renderStates_[D3DRS_TEXTUREFACTOR] >> 24) != 0xFF) return false;
    if (texture) {
        const TextureStore* store = StoreOf(textures_[0]);
        if (store == nullptr || samplerStates_[0][D3DSAMP_ADDRESSU] == D3DTADDRESS_BORDER ||
            samplerStates_[0][D3DSAMP_ADDRESSV] == D3DTADDRESS_BORDER || !store->IsOpaque()) {
            return false;
        }
    }
    return !diffuse || (fvf_ & D3DFVF_DIFFUSE) == 0 || diffuseWhite ||
           DiffuseHasAll(draw.vertices, draw.vertexCount, draw.stride, pretransformed ? 16 : 12, 0xFF000000u);
}

// Whether the blend leaves the source as it is, added with a zero destination factor: a source factor of one,
// or, for a source whose alpha is one everywhere, source alpha over its inverse.
bool GlDevice::BlendWritesSourceOnly(bool opaqueSource) const {
    const auto& rs = renderStates_;
    auto sourceOnly = [&](std::uint32_t src, std::uint32_t dst, std::uint32_t op) {
        return op == D3DBLENDOP_ADD && (src == D3DBLEND_ONE || (opaqueSource && src == D3DBLEND_SRCALPHA)) &&
               (dst == D3DBLEND_ZERO || (opaqueSource && dst == D3DBLEND_INVSRCALPHA));
    };
    return sourceOnly(rs[D3DRS_SRCBLEND], rs[D3DRS_DESTBLEND], rs[D3DRS_BLENDOP]) &&
           (rs[D3DRS_SEPARATEALPHABLENDENABLE] == 0 ||
            sourceOnly(rs[D3DRS_SRCBLENDALPHA], rs[D3DRS_DESTBLENDALPHA], rs[D3DRS_BLENDOPALPHA]));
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

GlDevice::TwoDProgram* GlDevice::TwoDProgramFor(int variant, bool pretransformed) {
    std::unique_ptr<TwoDProgram>& entry = twoDPrograms_[variant + (pretransformed ? 5 : 0)];
    if (entry) return entry.get();
    const GLuint program = Link(gl_, twoDVertexShaders_[pretransformed ? 1 : 0], k2dFragmentSources[variant]);
    if (program == 0) return nullptr;
    auto u = [&](const char* name) { return gl_.GetUniformLocation(program, name); };
    entry.reset(new TwoDProgram{program, u("uViewport"), u("uWorldView"), u("uProjection"), u("uUseDiffuse"),
                                u("uFactor"), u("uTexCoordShift")});
    cache_->UseProgram(program);
    gl_.Uniform1i(u("uTexture0"), 0);
    return entry.get();
}

}  // namespace host
