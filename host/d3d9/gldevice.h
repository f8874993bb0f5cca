#pragma once

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "host/d3d9/devicebase.h"
#include "host/gl/framepacer.h"
#include "host/gl/functions.h"
#include "host/gl/statecache.h"

namespace host {

// The device over OpenGL (compatibility profile, GLSL 3.30). Render targets are framebuffer objects. The back buffer
// is drawn straight into the window's own framebuffer when it has the window's size (with the clip origin at the
// upper left, as the window counts rows from the bottom), so that Present only swaps; the back buffer's pixels move
// into a texture of its own for the rest of the frame when a draw or clear needs its depth-stencil surface (the window
// has none), and whenever the window's size differs, Present then copying them into the window, scaled. The swap chain
// discards: nothing is kept of the back buffer across a Present. Textures are uploaded from their memory copy when
// drawn after a change. All GL work happens on the thread that created the device. Present paces the frame loop: it
// returns once the frame before the one it presents has been drawn (host/gl/framepacer.h).
//
// 2D draws (unlit, at most a texture times colours and constants, no depth test, no alpha test that changes pixels) go
// through a program of their own, into a framebuffer with no depth-stencil attached, in pieces of whole quads; colour
// storage is BGRA and unsized. That is what Mesa's software renderer needs for its linear rasteriser, several times
// faster than its general one. Draws and clears that use depth go through a second framebuffer over the same colour
// target with the depth-stencil surface attached, so depth stays available to 3D blocks and to render targets. A
// clear that would leave the depth-stencil surface as it is (the engine clears depth every frame) is skipped, so
// that a 2D frame never switches to that framebuffer.
class GlDevice final : public DeviceBase {
public:
    // Makes the window's context current and builds the device; null with *result set on failure.
    static GlDevice* Create(std::shared_ptr<Adapter> adapter, DeviceWindow* window, const D3DPRESENT_PARAMETERS& params,
                            HRESULT* result);
    // True once the device has warmed the software renderer's pipelines (see WarmUp).
    bool WarmedUp() const { return warmedUp_; }

    // Test controls: the 2D path can be turned off, so that its pixels can be compared with the general path's;
    // the counts say how many draws took it, and how many of those sampled the texture alone (texture times a
    // white vertex colour). The other count says how many clears reached the depth buffer.
    void Set2dPathEnabled(bool on) { twoDEnabled_ = on; }
    std::uint64_t TwoDDraws() const { return twoDDraws_; }
    std::uint64_t TextureOnlyDraws() const { return textureOnlyDraws_; }
    std::uint64_t DepthClears() const { return depthClears_; }
    // How many 2D draws had their blend left off, as it could only have written the source.
    std::uint64_t BlendsLeftOff() const { return blendsLeftOff_; }
    // How many 2D draws had quads reaching past the viewport cut down to it.
    std::uint64_t QuadsClipped() const { return quadsClipped_; }
    // How many 2D fills of the whole viewport in one colour were done as clears.
    std::uint64_t FillsCleared() const { return fillsCleared_; }
    // How many 2D draws onto a target without alpha wrote its alpha too, since they could only write one there.
    std::uint64_t AlphaWritesKept() const { return alphaWritesKept_; }
    // How many texture levels have been sent from memory to GL (counted when their last band is), and how many
    // bytes of texture rows.
    std::uint64_t TextureUploads() const { return textureUploads_; }
    std::uint64_t TextureBytesUploaded() const { return textureBytesUploaded_; }
    // Drawing the back buffer straight into the window can be turned off, so that its pixels can be compared with
    // the texture's; whether the back buffer's pixels are in the window now.
    void SetDrawIntoWindowEnabled(bool on);
    bool BackBufferInWindow() const { return backBufferInWindow_; }

private:
    struct FixedProgram;
    struct ToonUniforms;
    struct TwoDProgram;
    // Stage settings a fixed-function fragment program is compiled for.
    using FixedKey = std::array<GLint, 19>;
    struct Attachment {
        std::uint32_t renderbuffer = 0, texture = 0, level = 0, face = 0;
        GLenum target = 0;
        bool operator==(const Attachment& o) const {
            return renderbuffer == o.renderbuffer && texture == o.texture && level == o.level && face == o.face &&
                   target == o.target;
        }
    };

    // A framebuffer object and what is attached to it.
    struct Framebuffer {
        GLuint name = 0;
        Attachment color, depth;
        bool stencil = false;
        bool valid = false;
    };

    GlDevice(std::shared_ptr<Adapter> adapter, DeviceWindow* window, const D3DPRESENT_PARAMETERS& params);
    ~GlDevice() override;
    bool InitGl();
    // Draws once what the first frames would compile the software renderer's pipelines for, leaving no trace.
    void WarmUp();

    HRESULT OnClear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color, float z,
                    std::uint32_t stencil) override;
    HRESULT OnDraw(const DrawRequest& draw) override;
    HRESULT OnPresent() override;
    HRESULT OnReadBack(Surface* renderTarget, Surface* destination) override;
    HRESULT OnSwapChainChanged() override;
    void OnCursorImage(const std::uint32_t* pixels, int width, int height, int hotX, int hotY) override;
    void OnCursorPosition(int x, int y) override;

    void DeleteRetired();
    // Gives a surface of its own or of the device its GL storage; false when the format has no GL form.
    bool EnsureSurfaceStorage(Surface* surface);
    // Gives the texture its GL name and storage for every level it will hold (bound on the unit while doing so);
    // later calls do nothing. False when the format has no GL form.
    bool AllocateTexture(TextureStore* store, int unit);
    // Readies the texture for sampling on the unit: allocated, bound there, changed levels uploaded and automatic
    // mipmaps remade when its contents changed.
    bool PrepareTexture(TextureStore* store, int unit);
    // Binds the texture to the unit and sends its changed rows, continuing where the last call stopped, for at
    // most about byteBudget bytes (at least one row) counting the GL storage made first, if any; *spent (when
    // asked) gets the bytes made and sent.
    bool SendTextureRows(TextureStore* store, int unit, std::size_t byteBudget, std::size_t* spent);
    Attachment ColorAttachmentOf(Surface* surface);
    // Binds the framebuffer for the render target, with the depth-stencil surface attached when asked for and
    // set; null when it cannot be made complete. The back buffer's is the window's own while its pixels are there
    // and no depth is asked for.
    Framebuffer* BindRenderTarget(bool withDepth);
    // Whether the window can hold the back buffer's pixels: the same size and at least its channels.
    bool WindowFitsBackBuffer();
    // Whether the window's colour channels hold a back buffer of the format without loss.
    bool WindowChannelsFit(D3DFORMAT format);
    // Copies the back buffer's pixels from the window into its texture, turning them over; with move set, the
    // texture holds them from then on.
    void CopyWindowToBackBufferTexture(bool move);
    // Row of the current draw target for a rectangle given from the top: the window counts from the bottom.
    GLint TargetRow(std::int32_t top, std::int32_t height) const;
    // Whether a clear of the area, without rectangles, covers the whole depth-stencil surface.
    bool ClearsDepthStencilWhole(std::uint32_t count, const D3DRECT& area) const;
    void ApplyOutputStates(bool pretransformed);
    void ApplySampler(std::uint32_t stage, bool mipmapped);
    bool BindStageTexture(int unit, std::uint32_t stage, GLenum wantedTarget);
    void SetupFixedProgram(bool pretransformed, bool hasNormal, bool hasDiffuse);
    void SetupToonProgram();
    // Sets the 2D program up for the current state and the draw's vertices; false when the state needs the general
    // programs.
    bool Setup2dProgram(bool pretransformed, const DrawRequest& draw);
    bool AlphaTestIsNoOp() const;
    bool SourceAlphaIsOne(bool texture, bool diffuse, bool factor, bool pretransformed, bool diffuseWhite,
                          const DrawRequest& draw) const;
    bool BlendWritesSourceOnly(bool opaqueSource) const;
    // How a 2D draw's vertices are laid out and placed on the target, for cutting its quads.
    struct QuadLayout {
        bool pretransformed = false, diffuse = false, textured = false;
        std::uint32_t positionBytes = 0, texOffset = 0, stride = 0;
        int triangles = 0;  // 0 a list, 1 a fan, 2 a strip
        D3DMATRIX transform{};
    };
    // Sets *out to the draw with its quads that reach past the viewport cut down to it, where that cannot change a
    // pixel; false when no quad was cut.
    bool ClipQuadsToViewport(const DrawRequest& draw, bool pretransformed, DrawRequest* out);
    // One quad read from a draw: its rectangle on the target, each vertex's corner (bit 0 right, bit 1 bottom), the
    // first vertex at each corner, the vertices' position and texture coordinates, and the colour.
    struct Quad {
        static constexpr int kValues = 6;
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        int corner[6] = {};
        int first[4] = {};
        float values[6][kValues] = {};
        D3DCOLOR color = 0;
    };
    bool QuadLayoutOf(const DrawRequest& draw, bool pretransformed, QuadLayout* layout) const;
    bool InsideViewport(const QuadLayout& layout, const std::uint8_t* vertices, std::uint32_t count) const;
    bool ReadQuad(const QuadLayout& layout, const std::uint8_t* vertices, Quad* quad) const;
    bool CutQuad(const QuadLayout& layout, const std::uint8_t* vertices, std::uint8_t* cut) const;
    // Whether the draw is one quad of one opaque colour covering the viewport; *color gets the colour.
    bool FillsViewport(const DrawRequest& draw, bool pretransformed, D3DCOLOR* color) const;
    TwoDProgram* TwoDProgramFor(int variant, bool pretransformed);
    void Submit(const DrawRequest& draw, bool inQuadPieces);
    void SetupAttributes(const DrawRequest& draw, bool pretransformed);

    DeviceWindow* window_;
    gl::Functions gl_;
    std::unique_ptr<gl::StateCache> cache_;
    std::unique_ptr<gl::FramePacer> pacer_;
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, readFramebuffer_ = 0;
    std::array<Framebuffer, 2> framebuffers_;  // colour only; colour with depth-stencil
    Framebuffer windowFramebuffer_;            // the window's own (name 0)
    bool drawIntoWindowEnabled_ = true;
    bool windowChannelsFit_ = false;  // the window has 8-bit colour, and alpha when the back buffer keeps it
    bool backBufferInWindow_ = false;
    bool warmedUp_ = false;
    bool targetIsWindow_ = false;                 // the bound draw framebuffer is the window's
    PFNGLCLIPCONTROLPROC clipControl_ = nullptr;  // null: the back buffer is never drawn into the window
    bool clipUpperLeft_ = false;
    std::array<GLuint, kStages> samplers_{};
    std::array<std::array<std::uint32_t, kSamplerStateCount>, kStages> appliedSamplers_{};
    std::array<bool, kStages> samplerValid_{};
    std::array<bool, kStages> samplerMipmapped_{};
    FixedProgram* FixedProgramFor(const FixedKey& key);

    GLuint fixedVertexShader_ = 0, toonProgram_ = 0;
    std::map<FixedKey, std::unique_ptr<FixedProgram>> fixedPrograms_;
    std::unique_ptr<ToonUniforms> toon_;
    std::array<GLuint, 2> twoDVertexShaders_{};                  // transformed, pre-transformed
    std::array<std::unique_ptr<TwoDProgram>, 10> twoDPrograms_;  // fragment source, + 5 when pre-transformed
    bool twoDEnabled_ = true;
    bool twoDOpaqueSource_ = false;  // the last 2D draw set up writes alpha one everywhere
    bool twoDColorOnly_ = false;     // and its colour is the vertices' alone
    std::vector<std::uint8_t> clippedVertices_;
    std::uint64_t twoDDraws_ = 0, textureOnlyDraws_ = 0, depthClears_ = 0, textureUploads_ = 0, blendsLeftOff_ = 0;
    std::uint64_t quadsClipped_ = 0, fillsCleared_ = 0, alphaWritesKept_ = 0;
    std::uint64_t textureBytesUploaded_ = 0;
    GLint maxTextureSize_ = 0;
};

}  // namespace host
