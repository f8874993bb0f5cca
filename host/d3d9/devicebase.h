#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/d3d9/direct3d.h"
#include "host/d3d9/interfaces.h"
#include "host/d3d9/resources.h"

namespace host {

// One call a device received, as recorded: the method name and its text with arguments, for example
// "SetRenderState(D3DRS_ZENABLE, 1)".
struct DeviceCall {
    std::string name;
    std::string text;
};

// What both devices share: the device state with the platform's defaults, argument checks, reference counting,
// resource creation, the lost / not-reset / reset cycle and forced failures. The GL device turns draws, clears,
// presents and read-backs into GL work; the recording device only records.
class DeviceBase : public IDirect3DDevice9 {
public:
    static constexpr std::uint32_t kStages = 8;
    static constexpr std::uint32_t kMaxLights = 8;
    static constexpr std::uint32_t kVertexConstants = 256;
    static constexpr std::uint32_t kPixelConstants = 8;

    // Test controls ---------------------------------------------------------------------------------------------
    // The device is lost: BeginScene and Present answer D3DERR_DEVICELOST, drawing does nothing, Reset fails until
    // AllowReset (or at once when resettable).
    void InjectDeviceLost(bool resettable = false);
    void AllowReset();
    // The next count calls of a kind fail with the result.
    void FailNext(DeviceFault fault, HRESULT result, int count = 1) { core_->FailNext(fault, result, count); }
    const std::shared_ptr<Adapter>& GetAdapter() const { return adapter_; }
    // Calls received so far, in order, when recording is on.
    std::vector<DeviceCall> Calls() const {
        std::lock_guard<std::mutex> lock(callsMutex_);
        return calls_;
    }
    void ClearCalls() {
        std::lock_guard<std::mutex> lock(callsMutex_);
        calls_.clear();
    }
    void SetRecording(bool on) { recording_.store(on, std::memory_order_relaxed); }
    // Dry frames: while on, clears and draws aimed at the back buffer and presents do no pixel work (they are
    // still checked and recorded); drawing into texture targets goes on, so what they hold is there when a later
    // frame is drawn for real.
    void SetDryFrames(bool on) { dry_ = on; }
    bool IsDryFrames() const { return dry_; }
    // The cursor image and position last given; the image is empty before any.
    struct CursorImage {
        std::vector<std::uint32_t> pixels;  // 0xAARRGGBB, rows top to bottom
        int width = 0, height = 0, hotX = 0, hotY = 0;
    };
    const CursorImage& Cursor() const { return cursorImage_; }
    int CursorX() const { return cursorX_; }
    int CursorY() const { return cursorY_; }

    // IDirect3DDevice9 ------------------------------------------------------------------------------------------
    std::uint32_t AddRef() override;
    std::uint32_t Release() override;
    HRESULT TestCooperativeLevel() override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* params) override;
    HRESULT Present(const RECT* source, const RECT* dest, void* overrideWindow, const void* dirtyRegion) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color, float z,
                  std::uint32_t stencil) override;
    HRESULT GetBackBuffer(std::uint32_t swapChain, std::uint32_t index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;
    HRESULT GetRenderTarget(std::uint32_t index, IDirect3DSurface9** surface) override;
    HRESULT SetRenderTarget(std::uint32_t index, IDirect3DSurface9* surface) override;
    HRESULT GetDepthStencilSurface(IDirect3DSurface9** surface) override;
    HRESULT SetDepthStencilSurface(IDirect3DSurface9* surface) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination) override;
    HRESULT CreateTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage,
                          D3DFORMAT format, D3DPOOL pool, IDirect3DTexture9** texture, void* sharedHandle) override;
    HRESULT CreateCubeTexture(std::uint32_t edge, std::uint32_t levels, std::uint32_t usage, D3DFORMAT format,
                              D3DPOOL pool, IDirect3DCubeTexture9** texture, void* sharedHandle) override;
    HRESULT CreateDepthStencilSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format,
                                      D3DMULTISAMPLE_TYPE multiSample, std::uint32_t quality, bool discard,
                                      IDirect3DSurface9** surface, void* sharedHandle) override;
    HRESULT CreateOffscreenPlainSurface(std::uint32_t width, std::uint32_t height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, void* sharedHandle) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetScissorRect(const RECT* rect) override;
    HRESULT GetScissorRect(RECT* rect) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;
    HRESULT SetRenderState(D3DRENDERSTATETYPE state, std::uint32_t value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, std::uint32_t* value) override;
    HRESULT SetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t value) override;
    HRESULT GetTextureStageState(std::uint32_t stage, D3DTEXTURESTAGESTATETYPE type, std::uint32_t* value) override;
    HRESULT SetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t value) override;
    HRESULT GetSamplerState(std::uint32_t sampler, D3DSAMPLERSTATETYPE type, std::uint32_t* value) override;
    HRESULT SetTexture(std::uint32_t stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(std::uint32_t stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetLight(std::uint32_t index, const D3DLIGHT9* light) override;
    HRESULT GetLight(std::uint32_t index, D3DLIGHT9* light) override;
    HRESULT LightEnable(std::uint32_t index, bool enable) override;
    HRESULT GetLightEnable(std::uint32_t index, bool* enable) override;
    HRESULT SetMaterial(const D3DMATERIAL9* material) override;
    HRESULT GetMaterial(D3DMATERIAL9* material) override;
    HRESULT SetFVF(std::uint32_t fvf) override;
    HRESULT GetFVF(std::uint32_t* fvf) override;
    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT CreateVertexShader(const std::uint32_t* tokens, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT CreatePixelShader(const std::uint32_t* tokens, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT SetVertexShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count) override;
    HRESULT SetPixelShaderConstantF(std::uint32_t start, const float* data, std::uint32_t count) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount, const void* vertices,
                            std::uint32_t stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, std::uint32_t minVertexIndex, std::uint32_t vertexCount,
                                   std::uint32_t primitiveCount, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, std::uint32_t stride) override;
    HRESULT SetCursorProperties(std::uint32_t hotX, std::uint32_t hotY, IDirect3DSurface9* image) override;
    void SetCursorPosition(int x, int y, std::uint32_t flags) override;

protected:
    // A draw after the checks: vertices from memory, optionally 16-bit indices.
    struct DrawRequest {
        D3DPRIMITIVETYPE type;
        std::uint32_t primitiveCount;
        std::uint32_t elementCount;    // vertices (or indices) the primitives use
        const std::uint8_t* vertices;  // first vertex used
        std::uint32_t vertexCount;     // vertices available from there
        std::uint32_t stride;
        const std::uint16_t* indices;  // null for non-indexed draws
        std::int32_t baseVertex;       // added to each index to find the vertex from `vertices`
    };

    struct LightSlot {
        D3DLIGHT9 light;
        bool enabled = false;
    };

    DeviceBase(std::shared_ptr<Adapter> adapter, const D3DPRESENT_PARAMETERS& params);
    ~DeviceBase() override;

    // Builds the swap chain objects and sets every state to its default; called by the constructors of the
    // concrete devices and by Reset.
    HRESULT InitSwapChain(const D3DPRESENT_PARAMETERS& params);
    void SetDefaultStates();

    // Work of the concrete device; each runs on the owner thread after the checks passed.
    virtual HRESULT OnClear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color, float z,
                            std::uint32_t stencil) = 0;
    virtual HRESULT OnDraw(const DrawRequest& draw) = 0;
    virtual HRESULT OnPresent() = 0;
    virtual HRESULT OnReadBack(Surface* renderTarget, Surface* destination) = 0;
    virtual HRESULT OnSwapChainChanged() = 0;
    virtual void OnCursorImage(const std::uint32_t* pixels, int width, int height, int hotX, int hotY) = 0;
    virtual void OnCursorPosition(int x, int y) = 0;

    // Records a call when recording is on.
    void Note(const char* name, const char* format, ...) __attribute__((format(printf, 3, 4)));
    bool OnOwnerThread(const char* call);
    bool IsOperational() const { return loss_ == Loss::kNone; }

    std::shared_ptr<Adapter> adapter_;
    std::shared_ptr<DeviceCore> core_;
    D3DPRESENT_PARAMETERS params_{};

    // State.
    std::array<std::uint32_t, kRenderStateCount> renderStates_{};
    std::array<std::array<std::uint32_t, kTextureStageStateCount>, kStages> stageStates_{};
    std::array<std::array<std::uint32_t, kSamplerStateCount>, kStages> samplerStates_{};
    std::array<IDirect3DBaseTexture9*, kStages> textures_{};
    D3DMATRIX world_{}, view_{}, projection_{};
    D3DVIEWPORT9 viewport_{};
    RECT scissor_{};
    std::map<std::uint32_t, LightSlot> lights_;
    D3DMATERIAL9 material_{};
    std::uint32_t fvf_ = 0;
    VertexDeclaration* declaration_ = nullptr;
    VertexShader* vertexShader_ = nullptr;
    PixelShader* pixelShader_ = nullptr;
    std::array<std::array<float, 4>, kVertexConstants> vertexConstants_{};
    std::array<std::array<float, 4>, kPixelConstants> pixelConstants_{};
    Surface* renderTarget_ = nullptr;  // one reference held while set
    Surface* depthStencil_ = nullptr;  // one reference held while set
    std::unique_ptr<Surface> backBuffer_;
    std::unique_ptr<Surface> autoDepth_;
    bool inScene_ = false;
    int cursorX_ = 0, cursorY_ = 0;
    CursorImage cursorImage_;

    // Drops every reference the device holds on textures, targets, programs and declarations.
    void ReleaseBindings();

private:
    enum class Loss { kNone, kLost, kNotReset };

    HRESULT CheckTextureArguments(std::uint32_t width, std::uint32_t height, std::uint32_t usage, D3DFORMAT format,
                                  D3DPOOL pool, bool cube);
    std::uint32_t LevelsFor(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t usage);
    HRESULT Draw(const char* call, const DrawRequest& draw);
    bool SkipsPixels() const { return dry_ && renderTarget_ == backBuffer_.get(); }

    std::atomic<std::uint32_t> refs_{1};
    Loss loss_ = Loss::kNone;
    // Switched by its owner between frames while the asset loader may be making textures on its thread, so it is
    // read without a lock; the calls it lets through are kept under callsMutex_.
    std::atomic<bool> recording_{false};
    bool dry_ = false;
    mutable std::mutex callsMutex_;
    std::vector<DeviceCall> calls_;
};

// Vertex size of a flexible vertex format the devices can draw: XYZ or XYZRHW, optional normal and diffuse colour,
// no or one texture coordinate pair. 0 for any other format.
std::uint32_t FvfStride(std::uint32_t fvf);

// Vertices a primitive count uses.
std::uint32_t VerticesForPrimitives(D3DPRIMITIVETYPE type, std::uint32_t primitiveCount);

}  // namespace host
