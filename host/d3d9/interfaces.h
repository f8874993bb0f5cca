#pragma once

#include <cstddef>
#include <cstdint>

#include "host/d3d9/types.h"

namespace host {

// Interfaces of the Direct3D 9 stand-in: the device and the objects it makes, each reference counted. A new object
// (or one handed out by a Get call) carries one reference for the caller, who releases it when done.
// Results are the platform's codes (host/dx/result.h); bad arguments give D3DERR_INVALIDCALL and a log line.

class IDirect3DDevice9;

class ID3D9Object {
public:
    virtual std::uint32_t AddRef() = 0;
    virtual std::uint32_t Release() = 0;  // returns the references left; the object is gone at 0

protected:
    virtual ~ID3D9Object() = default;
};

class IDirect3DResource9 : public ID3D9Object {
public:
    virtual D3DRESOURCETYPE GetType() = 0;
    virtual void PreLoad() = 0;  // uploads pending pixels now (main thread), else on the next draw
};

class IDirect3DSurface9 : public IDirect3DResource9 {
public:
    virtual HRESULT GetDesc(D3DSURFACE_DESC* desc) = 0;
    // Lockable surfaces only (system memory, scratch, lockable default pool): render targets and depth buffers
    // answer D3DERR_INVALIDCALL.
    virtual HRESULT LockRect(D3DLOCKED_RECT* locked, const RECT* rect, std::uint32_t flags) = 0;
    virtual HRESULT UnlockRect() = 0;
};

class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
    virtual std::uint32_t GetLevelCount() = 0;
    // Stand-in extension that spreads a large upload over frames: sends pending pixels in bands of whole rows,
    // at most byteBudget bytes (but at least one row), from where the last call stopped; device storage made by
    // the call counts against the budget as its size in bytes. Main thread only; elsewhere, or on a device that
    // uploads only when drawing, it sends nothing. Answers the bytes spent, and in *pending whether rows remain.
    // A draw sends whatever remains before it samples the texture.
    virtual std::size_t PreLoadPart(std::size_t byteBudget, bool* pending) = 0;
};

// A 2D texture whose pixels live in memory; LockRect reads and writes that copy from any thread, and the copy is
// uploaded on the main thread when the texture is next drawn. Render-target textures live on the device only.
class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) = 0;
    // The surface shares the texture's lifetime: its references count for the texture.
    virtual HRESULT GetSurfaceLevel(std::uint32_t level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(std::uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect, std::uint32_t flags) = 0;
    virtual HRESULT UnlockRect(std::uint32_t level) = 0;
};

class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(std::uint32_t level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, std::uint32_t level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(D3DCUBEMAP_FACES face, std::uint32_t level, D3DLOCKED_RECT* locked, const RECT* rect,
                             std::uint32_t flags) = 0;
    virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, std::uint32_t level) = 0;
};

class IDirect3DQuery9 : public ID3D9Object {
public:
    virtual D3DQUERYTYPE GetType() = 0;
    virtual std::uint32_t GetDataSize() = 0;
    virtual HRESULT Issue(std::uint32_t flags) = 0;
    // S_OK with the data, S_FALSE while the answer is not ready.
    virtual HRESULT GetData(void* data, std::uint32_t size, std::uint32_t flags) = 0;
};

class IDirect3DVertexShader9 : public ID3D9Object {};
class IDirect3DPixelShader9 : public ID3D9Object {};
class IDirect3DVertexDeclaration9 : public ID3D9Object {};

// The device. Drawing calls belong between BeginScene and EndScene on the thread that created the device; the
// resource creation, lock and release calls may come from any thread.
class IDirect3DDevice9 : public ID3D9Object {
public:
    // Lifetime and presentation.
    virtual HRESULT TestCooperativeLevel() = 0;  // D3D_OK, D3DERR_DEVICELOST or D3DERR_DEVICENOTRESET
    // Needs every default-pool resource and every held back-buffer or depth reference released first.
    virtual HRESULT Reset(D3DPRESENT_PARAMETERS* params) = 0;
    virtual HRESULT Present(const RECT* source, const RECT* dest, void* overrideWindow, const void* dirtyRegion) = 0;
    virtual HRESULT GetDeviceCaps(D3DCAPS9* caps) = 0;
    virtual HRESULT BeginScene() = 0;
    virtual HRESULT EndScene() = 0;
    // Clears the viewport (cut by the rectangles, and by the scissor rectangle while scissor testing is on).
    virtual HRESULT Clear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color, float z,
                          std::uint32_t stencil) = 0;

    // Surfaces and targets.
    virtual HRESULT GetBackBuffer(std::uint32_t swapChain, std::uint32_t index, D3DBACKBUFFER_TYPE type,
                                  IDirect3DSurface9** surface) = 0;
    virtual HRESULT GetRenderTarget(std::uint32_t index, IDirect3DSurface9** surface) = 0;
    // Also resets the viewport and the scissor rectangle to the whole target.
    virtual HRESULT SetRenderTarget(std::uint32_t index, IDirect3DSurface9* surface) = 0;
    virtual HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) = 0;  // D3DERR_NOTFOUND when none is set
    virtual HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) = 0;
    // Copies a render target into a system-memory surface of the same size and format.
    virtual HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) = 0;

    // Resources.
    virtual HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                                  D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture, void* sharedHandle) = 0;
    virtual HRESULT CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, D3DFORMAT format,
                                      D3DPOOL pool, IDirect3DCubeTexture9** texture, void* sharedHandle) = 0;
    virtual HRESULT CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                              D3DMULTISAMPLE_TYPE multiSample, std::uint32_t quality, bool discard,
                                              IDirect3DSurface9** surface, void* sharedHandle) = 0;
    virtual HRESULT CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                                D3DPOOL pool, IDirect3DSurface9** surface, void* sharedHandle) = 0;
    // With a null result pointer only answers whether the query type is supported.
    virtual HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) = 0;

    // Fixed-function state.
    virtual HRESULT SetViewport(const D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT GetViewport(D3DVIEWPORT9* viewport) = 0;
    virtual HRESULT SetScissorRect(const RECT* rect) = 0;
    virtual HRESULT GetScissorRect(RECT* rect) = 0;
    virtual HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) = 0;
    virtual HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) = 0;
    virtual HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) = 0;
    virtual HRESULT GetRenderState(D3DRENDERSTATETYPE state, std::uint32_t* value) = 0;
    virtual HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) = 0;
    virtual HRESULT GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t* value) = 0;
    virtual HRESULT SetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t value) = 0;
    virtual HRESULT GetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t* value) = 0;
    // Holds a reference to the texture while it is bound; null unbinds (the stage then reads opaque white).
    virtual HRESULT SetTexture(std::uint32_t stage, IDirect3DBaseTexture9* texture) = 0;
    virtual HRESULT GetTexture(std::uint32_t stage, IDirect3DBaseTexture9** texture) = 0;
    virtual HRESULT SetLight(std::uint32_t index, const D3DLIGHT9* light) = 0;
    virtual HRESULT GetLight(std::uint32_t index, D3DLIGHT9* light) = 0;
    virtual HRESULT LightEnable(std::uint32_t index, bool enable) = 0;
    virtual HRESULT GetLightEnable(std::uint32_t index, bool* enable) = 0;
    virtual HRESULT SetMaterial(const D3DMATERIAL9* material) = 0;
    virtual HRESULT GetMaterial(D3DMATERIAL9* material) = 0;

    // Vertex input and programs.
    virtual HRESULT SetFVF(std::uint32_t fvf) = 0;
    virtual HRESULT GetFVF(std::uint32_t* fvf) = 0;
    virtual HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                            IDirect3DVertexDeclaration9** declaration) = 0;
    virtual HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) = 0;
    // Only the built-in programs are known (host/d3d9/toonprograms.h); other token streams are refused.
    virtual HRESULT CreateVertexShader(const std::uint32_t* tokens, IDirect3DVertexShader9** shader) = 0;
    virtual HRESULT SetVertexShader(IDirect3DVertexShader9* shader) = 0;
    virtual HRESULT CreatePixelShader(const std::uint32_t* tokens, IDirect3DPixelShader9** shader) = 0;
    virtual HRESULT SetPixelShader(IDirect3DPixelShader9* shader) = 0;
    virtual HRESULT SetVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count) = 0;
    virtual HRESULT SetPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count) = 0;

    // Drawing from memory (no vertex or index buffers).
    virtual HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                                    std::uint32_t stride) = 0;
    virtual HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t minVertexIndex,
                                           std::uint32_t vertexCount, std::uint32_t primitiveCount, const void* indices,
                                           D3DFORMAT indexFormat, const void* vertices, std::uint32_t stride) = 0;

    // Cursor drawn by the window over the presented picture.
    virtual HRESULT SetCursorProperties(std::uint32_t hotX, std::uint32_t hotY, IDirect3DSurface9* image) = 0;
    virtual void SetCursorPosition(int x, int y, std::uint32_t flags) = 0;
};

// What a device presents into: the window host's GL context and its swap. Implemented by host/video.
class DeviceWindow {
public:
    virtual ~DeviceWindow() = default;
    virtual bool MakeCurrent() = 0;
    virtual void* GetProcAddress(const char* name) = 0;
    virtual void SwapBuffers() = 0;
    virtual void SetSwapInterval(int interval) = 0;
    virtual void GetDrawableSize(int* width, int* height) = 0;
    // 32-bit 0xAARRGGBB pixels, rows of width pixels; null pixels restore the system cursor.
    virtual void SetCursorImage(const std::uint32_t* pixels, int width, int height, int hotX, int hotY) = 0;
    virtual void WarpCursor(int x, int y) = 0;
};

// The Direct3D object: adapter description, capabilities, format support and device creation. Tests change the
// capabilities, the description and the format support to stand for other adapters.
class IDirect3D9 : public ID3D9Object {
public:
    virtual std::uint32_t GetAdapterCount() = 0;
    virtual HRESULT GetAdapterIdentifier(std::uint32_t adapter, std::uint32_t flags,
                                         D3DADAPTER_IDENTIFIER9* identifier) = 0;
    virtual HRESULT GetDeviceCaps(std::uint32_t adapter, D3DDEVTYPE type, D3DCAPS9* caps) = 0;
    // D3D_OK when the format is usable for the usage and resource type, else D3DERR_NOTAVAILABLE.
    virtual HRESULT CheckDeviceFormat(std::uint32_t adapter, D3DDEVTYPE type, D3DFORMAT adapterFormat,
                                      std::uint32_t usage, D3DRESOURCETYPE resourceType, D3DFORMAT format) = 0;
    // A GL device on the window (whose GL context must be current on this thread from now on).
    virtual HRESULT CreateDevice(std::uint32_t adapter, D3DDEVTYPE type, DeviceWindow* window,
                                 std::uint32_t behaviorFlags, D3DPRESENT_PARAMETERS* params,
                                 IDirect3DDevice9** device) = 0;
};

}  // namespace host
