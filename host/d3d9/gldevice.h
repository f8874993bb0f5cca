#pragma once

#include <array>
#include <map>
#include <memory>

#include "host/d3d9/devicebase.h"
#include "host/gl/functions.h"
#include "host/gl/statecache.h"

namespace host {

// The device over OpenGL (compatibility profile, GLSL 3.30). It draws into framebuffer objects: the back buffer is a
// renderbuffer that Present copies (turned the right way up) into the window. Textures are uploaded from their
// memory copy when drawn after a change. All GL work happens on the thread that created the device.
class GlDevice final : public DeviceBase {
public:
    // Makes the window's context current and builds the device; null with *result set on failure.
    static GlDevice* Create(std::shared_ptr<Adapter> adapter, DeviceWindow* window, const D3DPRESENT_PARAMETERS& params,
                            HRESULT* result);

private:
    struct FixedProgram;
    struct ToonUniforms;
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

    GlDevice(std::shared_ptr<Adapter> adapter, DeviceWindow* window, const D3DPRESENT_PARAMETERS& params);
    ~GlDevice() override;
    bool InitGl();

    HRESULT OnClear(std::uint32_t count, const D3DRECT* rects, std::uint32_t flags, D3DCOLOR color, float z,
                    std::uint32_t stencil) override;
    HRESULT OnDraw(const DrawRequest& draw) override;
    HRESULT OnPresent() override;
    HRESULT OnReadBack(Surface* renderTarget, Surface* destination) override;
    HRESULT OnSwapChainChanged() override;
    void OnCursorImage(const std::uint32_t* pixels, int width, int height, int hotX, int hotY) override;
    void OnCursorPosition(int x, int y) override;

    void DeleteRetired();
    bool EnsureRenderbuffer(Surface* surface);
    // Gives the texture its GL name and storage for every level it will hold (bound on the unit while doing so);
    // later calls do nothing. False when the format has no GL form.
    bool AllocateTexture(TextureStore* store, int unit);
    // Readies the texture for sampling on the unit: allocated, bound there, changed levels uploaded and automatic
    // mipmaps remade when its contents changed.
    bool PrepareTexture(TextureStore* store, int unit);
    Attachment ColorAttachmentOf(Surface* surface);
    bool BindRenderTarget();
    void ApplyOutputStates(bool pretransformed);
    void ApplySampler(std::uint32_t stage, bool mipmapped);
    bool BindStageTexture(int unit, std::uint32_t stage, GLenum wantedTarget);
    void SetupFixedProgram(bool pretransformed, bool hasNormal, bool hasDiffuse);
    void SetupToonProgram();
    void SetupAttributes(const DrawRequest& draw, bool pretransformed);

    DeviceWindow* window_;
    gl::Functions gl_;
    std::unique_ptr<gl::StateCache> cache_;
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0, drawFramebuffer_ = 0, readFramebuffer_ = 0;
    std::array<GLuint, kStages> samplers_{};
    std::array<std::array<std::uint32_t, kSamplerStateCount>, kStages> appliedSamplers_{};
    std::array<bool, kStages> samplerValid_{};
    std::array<bool, kStages> samplerMipmapped_{};
    FixedProgram* FixedProgramFor(const FixedKey& key);

    GLuint fixedVertexShader_ = 0, toonProgram_ = 0;
    std::map<FixedKey, std::unique_ptr<FixedProgram>> fixedPrograms_;
    std::unique_ptr<ToonUniforms> toon_;
    Attachment attachedColor_, attachedDepth_;
    bool depthHasStencil_ = false;
    bool attachmentsValid_ = false;
    GLint maxTextureSize_ = 0;
};

}  // namespace host
