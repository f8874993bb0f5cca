/*
 * Draws vertex sets straight from caller memory through the Direct3D 9 device, with either the
 * fixed pipeline or a toon shader pair. A draw runs through PrepareDraw, which applies pending
 * states and picks a vertex format or the shaders, then the device call, then AfterDraw, which
 * undoes wireframe. The pending block holds what was asked for and the applied block what the
 * device was given, so code that binds directly must correct the applied block. FillRect takes the
 * same path with temporary states.
 */
#include <algorithm>

#include "core/base/debuglog.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/render/vertexset.h"
#include "host/d3d9/toonprograms.h"
#include "platform/render/devicetexture.h"
#include "platform/render/dxerror.h"
#include "platform/render/dxrendererimpl.h"
#include "platform/render/renderhost.h"

namespace TS50 {

using namespace host;

namespace {

// The format must describe the same bytes as TVertexSet::Stride(kind), which the draws pass to the
// device. Kind 3 carries positions already in screen space, so the device skips the transforms;
// the default layout has a normal in place of a colour because it is drawn with lighting on.
std::uint32_t FvfOfKind(int kind) {
    switch (kind) {
        case 1:
        case 2:
            return D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
        case 3:
            return D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;
        default:
            return D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    }
}

// Turns a vertex or index count into the primitive count the device expects. Seven vertices make 2
// triangles as a list, with one left over, but 5 as a strip or fan. The count is unsigned, so
// strips and fans test for short input before subtracting, or an empty set would give a huge
// number.
std::uint32_t PrimitiveCount(int type, std::uint32_t n) {
    switch (type) {
        case kPrimPointList:
            return n;
        case kPrimLineList:
            return n / 2;
        case kPrimLineStrip:
            return n > 0 ? n - 1 : 0;
        case kPrimTriangleList:
            return n / 3;
        case kPrimTriangleStrip:
        case kPrimTriangleFan:
            return n > 2 ? n - 2 : 0;
        default:
            return n;
    }
}

}  // namespace

// Clearing both shaders hands the draw back to the fixed pipeline after a toon draw; SetFVF also
// replaces the vertex declaration that PrepareToonShading set.
void TDxRendererImpl::SetVertexFormat(int kind) {
    IDirect3DDevice9* device = Device();
    HRESULT hr;
    if ((hr = device->SetPixelShader(nullptr)) < 0) REPORT_DX_ERROR(hr);
    if ((hr = device->SetVertexShader(nullptr)) < 0) REPORT_DX_ERROR(hr);
    if ((hr = device->SetFVF(FvfOfKind(kind))) < 0) REPORT_DX_ERROR(hr);
}

// For an indexed draw, count is the number of indices. The shade mode matters only for lit kinds:
// -1, 1 and 2 use the fixed pipeline, 3 the toon shaders, and a value such as 0 or 4 falls to
// wireframe, which AfterDraw must switch off again.
std::uint32_t TDxRendererImpl::PrepareDraw(int kind, int type, std::uint32_t count) {
    ApplyPendingStates();
    if (kind == 1 || kind == 2 || kind == 3) {
        SetRenderStateCached(D3DRS_LIGHTING, 0);
        SetVertexFormat(kind);
    } else {
        SetRenderStateCached(D3DRS_LIGHTING, 1);
        switch (mApplied.shadeMode) {
            case -1:
            case 1:
            case 2:
                SetVertexFormat(kind);
                break;
            case 3:
                PrepareToonShading();
                break;
            default:
                SetWireframe(true);
                SetVertexFormat(kind);
                break;
        }
    }
    return PrimitiveCount(type, count);
}

// The device reads the vertices from the set's own memory during the call, so no vertex buffer is
// involved. An empty set or an unready device ends the call before any state is touched.
void TDxRendererImpl::DrawVertices(int type, const TVertexSet& set) {
    IDirect3DDevice9* device = Device();
    if (!IsDeviceOk() || !device || set.GetCount() <= 0) return;
    const std::uint32_t count = PrepareDraw(set.GetKind(), type, static_cast<std::uint32_t>(set.GetCount()));
    HRESULT hr = device->DrawPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(type), count, set.GetData(),
                                         TVertexSet::Stride(set.GetKind()));
    if (hr == D3DERR_OUTOFVIDEOMEMORY)
        DebugOut("DrawVertices out of video memory");
    else if (hr < 0)
        REPORT_DX_ERROR(hr);
    AfterDraw(set.GetKind());
}

void TDxRendererImpl::DrawIndexedVertices(int type, const TVertexSet& set, const std::uint16_t* indices,
                                          std::int32_t m) {
    IDirect3DDevice9* device = Device();
    if (!IsDeviceOk() || !device || m <= 0 || set.GetCount() <= 0) return;
    const std::uint32_t count = PrepareDraw(set.GetKind(), type, static_cast<std::uint32_t>(m));
    HRESULT hr = device->DrawIndexedPrimitiveUP(static_cast<D3DPRIMITIVETYPE>(type), 0,
                                                static_cast<std::uint32_t>(set.GetCount()), count, indices,
                                                D3DFMT_INDEX16, set.GetData(), TVertexSet::Stride(set.GetKind()));
    if (hr < 0) REPORT_DX_ERROR(hr);
    AfterDraw(set.GetKind());
}

void TDxRendererImpl::AfterDraw(int) {
    // Every shade mode that switched wireframe on gets solid fill back.
    if (mApplied.shadeMode != -1 && (mApplied.shadeMode < 1 || mApplied.shadeMode > 3)) SetWireframe(false);
}

// Fill mode is sent directly, not through SetRenderStateCached, so a switch to wireframe lasts
// until AfterDraw switches it back.
void TDxRendererImpl::SetWireframe(bool on) {
    IDirect3DDevice9* device = Device();
    if (!device) return;
    HRESULT hr;
    if (on) {
        if ((hr = device->SetRenderState(D3DRS_FILLMODE, D3DFILL_WIREFRAME)) < 0) REPORT_DX_ERROR(hr);
    } else {
        if ((hr = device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID)) < 0) REPORT_DX_ERROR(hr);
        if ((hr = device->SetRenderState(D3DRS_ANTIALIASEDLINEENABLE, 0)) < 0) REPORT_DX_ERROR(hr);
    }
}

void TDxRendererImpl::FillRect(int x0, int y0, int x1, int y1, const TColor& color) {
    if (x0 >= x1 || y0 >= y1) return;
    TRenderHost* host = GetRenderHost();
    const float scale = host ? host->GetDisplayScale() : 0.0f;
    // Screen rectangles grow by the display scale, while those inside a render target block stay
    // in texture pixels. The casts cut fractions: at scale 1.5 a right edge of 21 gives 31.5 and
    // becomes 31.
    if (scale != 0.0f && !mRenderTargetOpen) {
        x0 = static_cast<int>(x0 * scale);
        y0 = static_cast<int>(y0 * scale);
        x1 = static_cast<int>(x1 * scale);
        y1 = static_cast<int>(y1 * scale);
    }
    // The calls below overwrite pending states, so the caller's are copied here and put back after
    // the draw.
    const TRenderStateBlock savedPending = mPending;
    const float left = static_cast<float>(x0 - mViewport.left), top = static_cast<float>(y0 - mViewport.top);
    const float right = static_cast<float>(x1 - mViewport.left), bottom = static_cast<float>(y1 - mViewport.top);
    const TVec2 corners[4] = {TVec2(left, top), TVec2(right, top), TVec2(right, bottom), TVec2(left, bottom)};
    const TVec2 uv[2] = {TVec2(0.0f, 0.0f), TVec2(1.0f, 1.0f)};
    TVertexColored quad[4];
    MakeQuadVertices(quad, corners, uv, color.a, color);
    TVertexSet set;
    set.InitKind2(quad, 4);
    SetTexture(nullptr);
    SetBlendMode(kBlendCopy);
    // The fill replaces alpha too, whatever the current effect's write switches say.
    SetColorWrite(true);
    SetAlphaWrite(true);
    SetAlphaTestRef(0);
    SetDepthWrite(false);
    SetDepthTest(false);
    DrawVertices(kPrimTriangleFan, set);
    mPending = savedPending;
}

// Each object is made only if missing, so a call after a partial failure fills just the gaps.
// OnDeviceEvent calls this after a reset, and PrepareToonShading tries again at a draw if
// something is still missing.
void TDxRendererImpl::CreateToonObjects(IDirect3DDevice9* device) {
    HRESULT hr;
    if (!mToonPixelShader && (hr = device->CreatePixelShader(kToonPixelShaderTokens, &mToonPixelShader)) < 0)
        REPORT_DX_ERROR(hr);
    if (!mToonVertexShader && (hr = device->CreateVertexShader(kToonVertexShaderTokens, &mToonVertexShader)) < 0)
        REPORT_DX_ERROR(hr);
    if (!mToonDeclaration) {
        // Position, normal and texture coordinates start at bytes 0, 12 and 24 and take 32 bytes
        // in all, the same layout as the default format of FvfOfKind.
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
            {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
            D3DDECL_END()};
        if ((hr = device->CreateVertexDeclaration(elements, &mToonDeclaration)) < 0) REPORT_DX_ERROR(hr);
    }
}

void TDxRendererImpl::PrepareToonShading() {
    IDirect3DDevice9* device = Device();
    HRESULT hr;
    if (!mToonPixelShader || !mToonVertexShader || !mToonDeclaration) CreateToonObjects(device);
    if (mToonPixelShader && (hr = device->SetPixelShader(mToonPixelShader)) < 0) REPORT_DX_ERROR(hr);
    if (mToonVertexShader && (hr = device->SetVertexShader(mToonVertexShader)) < 0) REPORT_DX_ERROR(hr);
    const std::uint32_t filter = mPending.filter == 1 ? D3DTEXF_LINEAR : D3DTEXF_POINT;
    SetSamplerStateCached(0, D3DSAMP_MINFILTER, filter);
    SetSamplerStateCached(0, D3DSAMP_MAGFILTER, filter);
    SetSamplerStateCached(0, D3DSAMP_MIPFILTER, filter);

    TMat4 world, view, projection;
    GetTransform(TTransformKind::kWorld, world);
    GetTransform(TTransformKind::kView, view);
    GetTransform(TTransformKind::kProjection, projection);
    // Direct3D multiplies row vectors from the left, so transposing puts each column of the
    // product in one register, where a single dot product yields one output coordinate.
    const TMat4 wvp = Mat4Multiply(Mat4Multiply(world, view), projection).Transposed();
    float constants[9][4] = {};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) constants[r][c] = wvp.m[r][c];
    // The rows of the inverse go in untransposed: the dot product of a normal with each row equals
    // multiplying by the inverse transpose, which keeps normals perpendicular under uneven
    // scaling.
    const TMat4 inverse = world.Inverse();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c) constants[4 + r][c] = inverse.m[r][c];
    TColor lightColor;
    // Only the first light counts. Without lights, registers 7 and 8 stay zero and the colour
    // keeps its default.
    if (!mPending.lights.empty()) {
        const TLight& light = mPending.lights[0];
        const float l[4] = {-light.direction.x, -light.direction.y, -light.direction.z, 1.0f};
        for (int c = 0; c < 4; ++c) constants[7][c] = constants[8][c] = l[c];
        lightColor = light.diffuse;
    }
    if ((hr = device->SetVertexShaderConstantF(0, &constants[0][0], 9)) < 0) REPORT_DX_ERROR(hr);
    const float pixelConstants[2][4] = {
        {mPending.material.diffuse.r, mPending.material.diffuse.g, mPending.material.diffuse.b, 0.4f},
        {lightColor.r, lightColor.g, lightColor.b, lightColor.a}};
    if ((hr = device->SetPixelShaderConstantF(2, &pixelConstants[0][0], 2)) < 0) REPORT_DX_ERROR(hr);

    if (mToonDeclaration && (hr = device->SetVertexDeclaration(mToonDeclaration)) < 0) REPORT_DX_ERROR(hr);
    SetTextureStageStateCached(3, D3DTSS_COLORARG1, D3DTA_CURRENT);
    SetTextureStageStateCached(3, D3DTSS_COLOROP, D3DTOP_MODULATE);
    SetTextureStageStateCached(3, D3DTSS_COLORARG2, D3DTA_TEXTURE);
    SetTextureStageStateCached(3, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    SetTextureStageStateCached(3, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    SetSamplerStateCached(3, D3DSAMP_ADDRESSU, D3DTADDRESS_WRAP);
    SetSamplerStateCached(3, D3DSAMP_ADDRESSV, D3DTADDRESS_WRAP);
    SetSamplerStateCached(3, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    SetSamplerStateCached(3, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    SetSamplerStateCached(3, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);

    if (TDeviceTexture* surface = ResolveDeviceTexture(mPending.texture)) {
        if ((hr = device->SetTexture(3, surface->GetD3DTexture())) < 0) REPORT_DX_ERROR(hr);
    }
    if (TDeviceTexture* ramp = ResolveDeviceTexture(mPending.shadingTexture)) {
        if ((hr = device->SetTexture(2, ramp->GetD3DTexture())) < 0) REPORT_DX_ERROR(hr);
    }
    if ((hr = device->SetTexture(0, mNormalizationCubeMap)) < 0) REPORT_DX_ERROR(hr);
    // Stage 0 now holds the cube map: forget what was bound there, texture included, so the next ordinary draw
    // binds its texture again.
    mApplied.boundTexture = TNullTexture::Instance();
    mApplied.texture = nullptr;
}

}  // namespace TS50
