#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/color.h"
#include "core/base/mat.h"
#include "core/base/mutex.h"
#include "core/base/rect.h"
#include "core/base/tstring.h"
#include "core/render/light.h"
#include "core/render/renderstateblock.h"
#include "core/render/vertexset.h"

namespace TS50 {

class TTexture;
class TEffect;
class T2dEffect;
class TRendererImpl;
class TDrawCache;
class TOverlayLabel;

// Direct3D primitive types as the renderer takes them.
enum TPrimitiveType : int {
    kPrimPointList = 1,
    kPrimLineList = 2,
    kPrimLineStrip = 3,
    kPrimTriangleList = 4,
    kPrimTriangleStrip = 5,
    kPrimTriangleFan = 6,
};

// Blend modes of effects, draw specs and the Direct3D side.
enum TBlendMode : int {
    kBlendNormal = 0,
    kBlendOpaque = 1,
    kBlendAdditiveAlpha = 2,
    kBlendSubtractive = 3,
    kBlendMultiplicative = 4,
    kBlendCopy = 5,
    kBlendAccumulateAlpha = 6,
};

// The statistics overlay's text. The text system, which sits above the renderer, provides it through
// SetOverlayLabelMaker; without a maker the overlay draws its panel alone.
class TOverlayLabel {
public:
    virtual ~TOverlayLabel() = default;
    // Draws the text (markup allowed) at the top left of the frame being drawn.
    virtual void Draw(const TString& text) = 0;
};
using TOverlayLabelMaker = std::unique_ptr<TOverlayLabel> (*)();
void SetOverlayLabelMaker(TOverlayLabelMaker maker);

// The renderer's drawing state: open blocks, matrix shortcuts, current effect, scene lights, clip and viewport
// stacks, frame statistics. One instance, owned by TRenderer and reachable through GetRendererData so that
// texture code can take the renderer lock.
class TRendererData {
public:
    static constexpr int kRingSize = 60;

    TRendererData();
    ~TRendererData();
    TRendererData(const TRendererData&) = delete;
    TRendererData& operator=(const TRendererData&) = delete;

    // The current effect (empty before the first SetEffect or Begin2d).
    const std::shared_ptr<TEffect>& GetEffect() const { return effect; }
    // Resolves the texture to bind for a draw (a slow texture binds nothing; an atlas piece resolves to its page
    // for batching) and flushes the draw cache when the backing page changes. Returns what to hand to the
    // Direct3D side: the texture last bound, kept here until the next bind.
    const std::shared_ptr<TTexture>& BindTexture(const std::shared_ptr<TTexture>& texture);
    // The scene lights by index, as effects read them.
    const std::vector<TLight>& GetLights() const { return sceneState.lights; }
    TMutex& GetLock() { return lock; }
    TDrawCache* GetDrawCache() { return drawCache; }

    std::uint32_t thrashRing[kRingSize] = {};
    std::uint32_t ringPosition = 0;
    float framesPerSecond = 0.0f;
    float averageThrash = 0.0f;
    std::uint32_t maximumThrash = 0;
    std::uint32_t frameTime = 0;
    std::uint32_t timeRing[kRingSize] = {};
    bool overlayOn = false;
    TString overlayText;                          // the statistics overlay's text of the last frame
    std::unique_ptr<TOverlayLabel> overlayLabel;  // made on the overlay's first frame
    TString statisticsLine;                       // the "fps" line, formed every recompute while the option is on
    std::shared_ptr<TTexture> lastTexture;
    std::shared_ptr<TTexture> boundTexture;
    std::shared_ptr<TTexture> captureTexture;
    std::vector<TRect> clipStack;
    std::vector<TRect> viewportStack;
    std::int32_t screenWidth = 0, screenHeight = 0;
    bool in2d = false, in3d = false, inDraw = false, inTarget = false;
    bool statisticsLineOn = true;
    bool viewIsIdentity = false, worldIsIdentity = false, projectionIs2d = false;
    bool implementationIn2d = false;
    TRenderStateBlock sceneState;
    TDrawCache* drawCache = nullptr;  // owned
    TMutex lock;
    std::shared_ptr<TEffect> effect;
    std::shared_ptr<T2dEffect> effect2d;
};

// The state record of the live renderer, null before it exists and after it is gone.
TRendererData* GetRendererData();

// The renderer lock, or null when there is no renderer.
TMutex* GetRendererLock();

// Holds the renderer lock, when a renderer exists, for one scope.
class TRendererLockScope {
public:
    TRendererLockScope();
    ~TRendererLockScope();
    TRendererLockScope(const TRendererLockScope&) = delete;
    TRendererLockScope& operator=(const TRendererLockScope&) = delete;

private:
    TMutex* mLock;
};

// The one object through which everything draws. A frame is a BeginDraw..EndDraw or a
// BeginRenderTarget..EndRenderTarget block held under the renderer lock; inside it, drawing happens in 2D
// (Begin2d..End2d) or 3D (Begin3d..End3d) blocks. Vertex sets are drawn once per effect up the current effect's
// parent chain. Misuse writes one log line and the call does nothing.
class TRenderer {
public:
    static TRenderer* Instance();
    static void DestroyInstance();
    // Changes whenever textures made so far may have lost their device or their pixels: a renderer made or
    // destroyed, a device made or reset. Who keeps pictures in device textures that nothing restores compares it
    // before drawing with them.
    static std::uint32_t GetDeviceGeneration();
    static void AdvanceDeviceGeneration();

    // Frame blocks.
    bool BeginDraw();
    void EndDraw(std::int32_t flag);
    bool BeginRenderTarget(const std::shared_ptr<TTexture>& target);
    void EndRenderTarget();
    bool IsDrawing() const;
    bool IsRenderingToBackBuffer() const;
    bool Is2d() const;
    bool Is3d() const;
    // The next frame is copied into the texture at its end; only a texture of the root window's size is taken.
    void SetCaptureTexture(const std::shared_ptr<TTexture>& texture);
    std::shared_ptr<TTexture> GetCaptureTexture() const;

    // Drawing blocks.
    bool Begin2d();
    void End2d();
    bool Begin3d();
    void End3d();

    // Transforms.
    void SetWorldMatrix(const TMat4& m);
    void SetViewMatrix(const TMat4& m);
    void SetProjectionMatrix(const TMat4& m);
    void GetWorldMatrix(TMat4& m) const;
    void GetViewMatrix(TMat4& m) const;
    void GetProjectionMatrix(TMat4& m) const;
    TMat4 WorldMatrix() const;
    TMat4 ViewMatrix() const;
    TMat4 ProjectionMatrix() const;
    // Pixel coordinates of the current viewport, origin top left, y down.
    void SetOrthoProjection(float zNear, float zFar);
    // Aspect 0 takes the viewport's.
    void SetPerspectiveProjection(float zNear, float zFar, float fovY, float aspect);

    void ClearZBuffer(float depth);

    // Effects and lighting.
    void SetEffect(const std::shared_ptr<TEffect>& effect);
    std::shared_ptr<T2dEffect> Get2dEffect() const;
    void SetAmbientColor(const TColor& color);
    TColor GetAmbientColor() const;
    // A null light stores a disabled default light; the list grows with enabled default lights.
    void SetLight(std::uint32_t index, const TLight* light);

    // Clipping and viewport stacks; the top of each is current.
    void PushClipRect(const TRect& r);
    void PopClipRect();
    TRect GetClipRect() const;
    void SetViewport(const TRect& r);
    void PushViewport(const TRect& r);
    void PopViewport();
    TRect GetViewport() const;

    // Drawing.
    void DrawVertices(int primitive, const TVertexSet& vertices);
    void DrawIndexedVertices(int primitive, const TVertexSet& vertices, const std::uint16_t* indices,
                             std::int32_t indexCount);
    // The colour, alpha included, replaces the pixels of the rectangle (in viewport coordinates), of the target
    // texture when one is given.
    void FillRect(const TRect& r, const TColor& color, const std::shared_ptr<TTexture>& target);

    // Options: "fps", "initcache", "width", "height"; every key but "initcache" also reaches the Direct3D side.
    void SetOption(const TString& key, const TString& value);
    TString GetOption(const TString& key) const;
    void ToggleDebugInfo();

    TRendererData* GetData() { return mData; }
    TRendererImpl* GetImpl() { return mImpl.get(); }

private:
    TRenderer();
    ~TRenderer();
    void Flush();
    void DrawPasses(int primitive, const TVertexSet& vertices, const std::uint16_t* indices, std::int32_t count,
                    const char* outsideMessage);
    // One effect's pass of a draw: its texture bound, its settings applied, the vertices batched or drawn by it.
    void DrawPass(TEffect& effect, int primitive, const TVertexSet& vertices, const std::uint16_t* indices,
                  std::int32_t count);
    void UpdateFrameStatistics();
    void DrawOverlay();
    // The rectangle is inside the target.
    void FillTexture(const TRect& r, const TColor& color, TTexture& target);
    // Opens the frame and the 2D block the fill needs, when they are not open, and gives the 3D block back.
    void FillScreen(const TRect& r, const TColor& color);

    TRendererData* mData;
    std::unique_ptr<TRendererImpl> mImpl;
};

}  // namespace TS50
