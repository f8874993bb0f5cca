/*
 * Carries Direct3D 9 textures and surfaces over to OpenGL: gives them storage, uploads changed
 * rows, then binds, clears, presents and reads back render targets. The back buffer lives either
 * in its own texture or directly in the window's framebuffer, and backBufferInWindow_ says which.
 * Swap chain changes and presents pick the window when it fits; binding with depth moves the
 * picture into the texture for the rest of the frame. BindRenderTarget also sets targetIsWindow_,
 * which decides whether rows are flipped, so it has to run before any row is converted with
 * TargetRow.
 */
#include <algorithm>
#include <vector>

#include "host/d3d9/gldevice.h"
#include "host/d3d9/gldevicecommon.h"
#include "host/d3d9/names.h"
#include "host/os/log.h"

namespace host {

using gldetail::ColorToFloats;
using gldetail::GlFormat;
using gldetail::GlFormatOf;
using gldetail::KeepsAlphaOpaque;

namespace {

// Opaque black 32-bit pixels to fill a new target that keeps its alpha at 1; empty for other storage.
std::vector<std::uint32_t> OpaqueFill(D3DFORMAT format, bool renderTarget, std::uint32_t width, std::uint32_t height) {
    if (!renderTarget || !KeepsAlphaOpaque(format)) return {};
    // Widening before the multiplication keeps the pixel count from wrapping at 32 bits. In
    // little-endian memory each pixel is 00 00 00 FF, so alpha is the last byte whether GL reads
    // it as BGRA or RGBA.
    return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height, 0xFF000000u);
}

}  // namespace

namespace gldetail {

// Gives the internal format, transfer format and transfer type for a Direct3D format. On false,
// out is left untouched. Depth formats report a transfer format of 0, which EnsureSurfaceStorage
// takes as the sign to make a renderbuffer and OnReadBack as a reason to refuse.
bool GlFormatOf(D3DFORMAT format, bool renderTarget, GlFormat* out) {
    switch (format) {
        case D3DFMT_A8R8G8B8:
            *out = {GL_RGBA, GL_BGRA, GL_UNSIGNED_BYTE};
            return true;
        // The format has no alpha, yet a render target gets storage with an alpha channel, so its
        // alpha has to be held at 1 by the fill and by clears. A plain texture uses GL_RGB, which
        // samples with alpha 1.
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
        // The _REV types put the first component in the lowest bits. With BGRA that means blue in
        // bits 0-4, green in 5-9 and red in 10-14, so 0x7C00 is pure red; the top bit is dropped
        // by GL_RGB5.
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
        // Red sits in the low ten bits here and blue in the low ten bits of the next format, so
        // the two differ only in RGBA against BGRA order.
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

}  // namespace gldetail

// Makes storage on first use and returns at once afterwards, so callers may call it before each
// use. Colour formats get a texture, because blits and framebuffers attach the back buffer as one;
// depth formats get a renderbuffer. False means the format has no GL equivalent.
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
        // Only level 0 exists. With GL's default maximum level the texture would count as
        // incomplete under a mipmapping filter.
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

// Creates the GL storage for a texture without sending the store's pixels. A new texture is left
// bound on the given unit, but one already allocated returns early without being bound, so callers
// that need the binding must make it themselves.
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
    // Generated mipmaps need the full chain down to 1x1, whatever level count the store reports.
    // For 256x64 the larger side is halved eight times, from 256 to 1, which gives 9 levels.
    if ((store->Usage() & D3DUSAGE_AUTOGENMIPMAP) != 0) {
        glLevels = 1;
        for (std::uint32_t side = std::max(store->Width(), store->Height()); side > 1; side >>= 1) ++glLevels;
    }
    // Smaller levels take the first part of the first level's fill.
    const auto opaque = OpaqueFill(store->Format(), store->IsRenderTarget(), store->Width(), store->Height());
    for (std::uint32_t face = 0; face < store->Faces(); ++face) {
        const GLenum faceTarget = cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D;
        // The shorter side reaches zero before the longer one, so each size is held at 1 or more:
        // level 7 of a 256x64 texture is 2x1, since 64 >> 7 is 0.
        for (std::uint32_t level = 0; level < glLevels; ++level) {
            gl_.TexImage2D(faceTarget, level, format.internal, std::max(1u, store->Width() >> level),
                           std::max(1u, store->Height() >> level), 0, format.format != 0 ? format.format : GL_BGRA,
                           format.type != 0 ? format.type : GL_UNSIGNED_BYTE, opaque.empty() ? nullptr : opaque.data());
        }
    }
    // Tells GL where the chain ends, so a texture with fewer levels than a full chain still counts
    // as complete.
    gl_.TexParameteri(target, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(glLevels - 1));
    store->glAllocated = true;
    store->glLevels = glLevels;
    // The new storage holds none of the store's pixels, so whatever was sent before no longer
    // counts.
    store->MarkAllDirty();
    HOST_GL_CHECK(gl_);
    return true;
}

// Sends everything outstanding in one call: with a budget of SIZE_MAX the early return for costly
// new storage is not taken.
bool GlDevice::PrepareTexture(TextureStore* store, int unit) { return SendTextureRows(store, unit, SIZE_MAX, nullptr); }

// Sends changed rows until the byte budget is used up. True does not mean the texture is complete,
// as rows may still be pending. A new 1024x1024 texture at 4 bytes per pixel costs 4194304 bytes,
// so with a budget of 1000000 the first call only makes storage; the next call has no such cost
// and spends its budget on rows. On false, spent is not written.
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
    // The result needs no check: AllocateTexture has already accepted the same format and render
    // target flag.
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
            // GL counts the row length in pixels while the pitch is in bytes, so a pitch of 1024
            // at 4 bytes per pixel becomes 256. Alignment 1 keeps GL from rounding the row stride
            // up on its own.
            gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
            gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(pixels.pitch / bytesPerPixel));
            gl_.TexSubImage2D(cube ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + face : GL_TEXTURE_2D, level, 0,
                              static_cast<GLint>(firstRow), pixels.width, rows, format.format, format.type,
                              pixels.bytes.data() + std::size_t{firstRow} * pixels.pitch);
            // A level is counted once, when the band holding its last row goes out. For a height
            // of 64, rows 0-39 do not complete it, but 24 more from row 40 do.
            if (firstRow + rows == pixels.height) {
                completed = true;
                ++textureUploads_;
            }
        });
    textureBytesUploaded_ += bytes;
    if (spent != nullptr) *spent += bytes;
    // The row length is global GL state. The opaque fills handed to TexImage2D are tightly packed
    // and would be read with the wrong stride if it stayed set.
    gl_.PixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Mipmaps are made from a whole level, never from one still arriving in bands.
    if ((store->Usage() & D3DUSAGE_AUTOGENMIPMAP) != 0 && (completed || store->glMipsStale) &&
        !store->HasPendingUpload()) {
        // glMipsStale covers levels changed by rendering, such as in OnClear, where no upload
        // would trigger this. GenerateMipmap works on the texture bound to the active unit, which
        // was selected above.
        gl_.GenerateMipmap(target);
        store->glMipsStale = false;
    }
    HOST_GL_CHECK(gl_);
    return true;
}

// Describes how to attach a surface as colour, making its storage first if needed. A surface of a
// texture is attached by its level and cube face; any other surface is attached as its own 2D
// texture. Unit 0's texture binding may change as a result.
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

// Binds the current render target for drawing and returns its framebuffer record, or nullptr if GL
// finds it incomplete. The window is used only for a back buffer drawn without depth. Passing
// withDepth when it isn't needed therefore costs a copy out of the window.
GlDevice::Framebuffer* GlDevice::BindRenderTarget(bool withDepth) {
    DeleteRetired();
    const bool backBuffer = renderTarget_ == backBuffer_.get();
    const bool depthWanted = withDepth && depthStencil_ != nullptr;
    // This must come before targetIsWindow_ is set: the move clears backBufferInWindow_, so the
    // lines below choose the texture, which can be paired with the depth surface.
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
    // One framebuffer is kept with depth and one without, each remembering its attachments, so
    // switching between the two on the same surfaces attaches nothing again.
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
    // Detaches both depth and stencil first. Going from D24S8 to D16 sets only the depth
    // attachment, and the old stencil buffer would otherwise stay attached.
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
    // Marking the record invalid makes the next call attach and check again instead of accepting
    // the failed set as a match.
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log("GL device: render target incomplete (0x%x)", status);
        framebuffer.valid = false;
        return nullptr;
    }
    HOST_GL_CHECK(gl_);
    return &framebuffer;
}

// Prepares for a new back buffer, and automatic depth buffer if there is one. The framebuffer
// records are dropped first because GL may hand out a deleted name again, so equal names don't
// prove that the same surface is attached.
HRESULT GlDevice::OnSwapChainChanged() {
    for (Framebuffer& framebuffer : framebuffers_) framebuffer.valid = false;
    if (!EnsureSurfaceStorage(backBuffer_.get()) || (autoDepth_ && !EnsureSurfaceStorage(autoDepth_.get()))) {
        return D3DERR_NOTAVAILABLE;
    }
    samplerValid_.fill(false);
    window_->SetSwapInterval(params_.PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
    // Has to be known before WindowFitsBackBuffer is called below, which reads it.
    windowChannelsFit_ = WindowChannelsFit(params_.BackBufferFormat);
    // Mesa's software rasteriser reads the window's size again only when a viewport is set on it: a mode change
    // may have left the window at another size than the frames before it were drawn for.
    int drawableWidth = 0, drawableHeight = 0;
    window_->GetDrawableSize(&drawableWidth, &drawableHeight);
    cache_->BindDrawFramebuffer(0);
    // Forgetting the cached viewport lets the next call reach GL even if the numbers have not
    // changed.
    cache_->ForgetViewport();
    cache_->Viewport(0, 0, drawableWidth, drawableHeight);
    backBufferInWindow_ = WindowFitsBackBuffer();
    if (backBufferInWindow_) {
        // A new back buffer starts opaque black, as its texture does.
        cache_->BindDrawFramebuffer(0);
        // glClear obeys the scissor test and the colour mask, so either could leave part of the
        // old picture.
        cache_->Enable(GL_SCISSOR_TEST, false);
        cache_->ColorMask(0xF);
        gl_.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        gl_.Clear(GL_COLOR_BUFFER_BIT);
    }
    HOST_GL_CHECK(gl_);
    return D3D_OK;
}

// Tells whether the window can hold the back buffer without losing precision. Red, green and blue
// need 8 bits each, and alpha too unless the format keeps it at 1. The depths start at 0, so a
// query that writes nothing counts as not fitting.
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
    // The region to clear is the viewport cut by the scissor rectangle, with exclusive right and
    // bottom edges. A viewport at X 100 with width 200 and a scissor from 150 to 400 leaves
    // columns 150 to 299.
    D3DRECT area{static_cast<std::int32_t>(viewport_.X), static_cast<std::int32_t>(viewport_.Y),
                 static_cast<std::int32_t>(viewport_.X + viewport_.Width),
                 static_cast<std::int32_t>(viewport_.Y + viewport_.Height)};
    if (renderStates_[D3DRS_SCISSORTESTENABLE] != 0) {
        area.x1 = std::max(area.x1, scissor_.left);
        area.y1 = std::max(area.y1, scissor_.top);
        area.x2 = std::min(area.x2, scissor_.right);
        area.y2 = std::min(area.y2, scissor_.bottom);
    }
    // Clamping comes before the comparison below, so that the requested and remembered depths are
    // on the same footing.
    z = std::clamp(z, 0.0f, 1.0f);
    Surface* depthStencil = depthStencil_;  // set whenever depth or stencil is cleared
    if (depthStencil == nullptr || depthStencil->Desc().Format != D3DFMT_D24S8) flags &= ~D3DCLEAR_STENCIL;
    const bool whole = depthStencil != nullptr && ClearsDepthStencilWhole(count, area);
    // An empty optional equals no value, so an unknown state is always cleared. This holds only as
    // long as whatever writes to the depth-stencil surface also resets these two fields.
    if (depthStencil != nullptr && depthStencil->glClearedDepth == z) flags &= ~D3DCLEAR_ZBUFFER;
    if (depthStencil != nullptr && depthStencil->glClearedStencil == stencil) flags &= ~D3DCLEAR_STENCIL;
    // Leaving before the bind matters: binding with depth would move the back buffer out of the
    // window for nothing. For the same reason the bind asks for depth only if a depth or stencil
    // clear remains.
    if (flags == 0) return D3D_OK;
    const Framebuffer* framebuffer = BindRenderTarget((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) != 0);
    if (framebuffer == nullptr) return D3DERR_INVALIDCALL;
    GLbitfield bits = 0;
    if ((flags & D3DCLEAR_TARGET) != 0) {
        float c[4];
        ColorToFloats(color, c);
        if (KeepsAlphaOpaque(renderTarget_->Desc().Format)) c[3] = 1.0f;
        gl_.ClearColor(c[0], c[1], c[2], c[3]);
        // glClear obeys the colour mask, as it does the depth mask set below, so a mask left over
        // from drawing would block the clear.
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
    // glClear ignores the viewport; the scissor is what confines each piece to its rectangle.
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
        // A rectangle wholly outside the area ends up with its edges crossed, and GL rejects a
        // negative scissor size.
        if (r.x1 >= r.x2 || r.y1 >= r.y2) continue;
        cache_->Scissor(r.x1, TargetRow(r.y1, r.y2 - r.y1), r.x2 - r.x1, r.y2 - r.y1);
        gl_.Clear(bits);
    }
    // The lower levels no longer match the cleared one; SendTextureRows rebuilds them if the
    // texture generates its mipmaps.
    if ((bits & GL_COLOR_BUFFER_BIT) != 0 && renderTarget_->GetKind() == Surface::Kind::kTextureLevel) {
        renderTarget_->Store()->glMipsStale = true;
    }
    // A partial clear leaves mixed values, so the memory is dropped. After a whole clear to 1.0
    // and a rectangle cleared to 0.5, another clear to 1.0 must run again.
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
    // The target must be at least as large as the depth surface, because GL draws only within the
    // area all attachments share. With a 256x256 target, a clear can't be counted on to reach the
    // rest of a 640x480 depth surface.
    return count == 0 && area.x1 <= 0 && area.y1 <= 0 && area.x2 >= static_cast<std::int32_t>(depth.Width) &&
           area.y2 >= static_cast<std::int32_t>(depth.Height) && target.Width >= depth.Width &&
           target.Height >= depth.Height;
}

// Shows the finished frame. If it was drawn in the window, only the swap is left to do; otherwise
// the back buffer texture is first blitted into the window, upside down and stretched to the
// drawable size.
HRESULT GlDevice::OnPresent() {
    DeleteRetired();
    if (!backBufferInWindow_) {
        int width = 0, height = 0;
        window_->GetDrawableSize(&width, &height);
        gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer_);
        gl_.FramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer_->glTexture, 0);
        gl_.ReadBuffer(GL_COLOR_ATTACHMENT0);
        cache_->BindDrawFramebuffer(0);
        // The scissor test clips blits as well as draws.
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

// Turning this off moves a picture already in the window to the texture at once. Turning it on
// takes effect only when the next present or swap chain change evaluates WindowFitsBackBuffer.
void GlDevice::SetDrawIntoWindowEnabled(bool on) {
    drawIntoWindowEnabled_ = on;
    if (!on && backBufferInWindow_) CopyWindowToBackBufferTexture(true);
}

// Drawing straight into the window needs clip control to turn the picture over and an exact size
// match, as nothing scales it afterwards. A 1280x720 back buffer in a 2560x1440 drawable goes
// through the texture instead.
bool GlDevice::WindowFitsBackBuffer() {
    int width = 0, height = 0;
    window_->GetDrawableSize(&width, &height);
    return drawIntoWindowEnabled_ && clipControl_ != nullptr && windowChannelsFit_ &&
           width == static_cast<int>(params_.BackBufferWidth) && height == static_cast<int>(params_.BackBufferHeight);
}

// Copies the window's picture into the back buffer texture, to be called only while the back
// buffer is in the window, and before the swap, since GL_BACK is read. With move, drawing
// continues in the texture; without it, the window stays the target. The draw framebuffer is left
// changed, so the target must be bound again before drawing.
void GlDevice::CopyWindowToBackBufferTexture(bool move) {
    if (!EnsureSurfaceStorage(backBuffer_.get())) return;
    gl_.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    gl_.ReadBuffer(GL_BACK);
    cache_->BindDrawFramebuffer(readFramebuffer_);
    gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBuffer_->glTexture, 0);
    cache_->Enable(GL_SCISSOR_TEST, false);
    cache_->ColorMask(0xF);
    const GLint w = static_cast<GLint>(params_.BackBufferWidth), h = static_cast<GLint>(params_.BackBufferHeight);
    // The reversed destination turns the rows over: at a height of 480, window row 479, the top of
    // the picture, lands in texture row 0.
    gl_.BlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // The name serves as the read framebuffer elsewhere: leave nothing attached for drawing.
    gl_.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    if (move) backBufferInWindow_ = false;
    HOST_GL_CHECK(gl_);
}

// Converts the top of a rectangle into the lowest GL row it covers. Textures store row 0 as the
// top, so nothing changes there. In a window 480 high, a rectangle at top 10 with height 20 starts
// at row 450.
GLint GlDevice::TargetRow(std::int32_t top, std::int32_t height) const {
    if (!targetIsWindow_) return top;
    return static_cast<GLint>(params_.BackBufferHeight) - top - height;
}

// Copies a render target into the destination's pixel memory. The transfer layout comes from the
// destination's format, and GL converts from whatever the target stores.
HRESULT GlDevice::OnReadBack(Surface* renderTarget, Surface* destination) {
    DeleteRetired();
    GlFormat format;
    if (!GlFormatOf(destination->Desc().Format, false, &format) || format.format == 0) return D3DERR_INVALIDCALL;
    // A copy for reading only: the frame goes on drawing into the window.
    if (renderTarget == backBuffer_.get() && backBufferInWindow_) CopyWindowToBackBufferTexture(false);
    Attachment source = ColorAttachmentOf(renderTarget);
    // This bind must follow the window copy above, which leaves the window bound for reading.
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
    // Checked under the mutex, and before any pixel is written, so a surface locked by the
    // application is not overwritten.
    if (pixels->locked) {
        Log("GetRenderTargetData: the destination surface is locked");
        return D3DERR_INVALIDCALL;
    }
    gl_.PixelStorei(GL_PACK_ALIGNMENT, 1);
    gl_.PixelStorei(GL_PACK_ROW_LENGTH,
                    static_cast<GLint>(pixels->pitch / FormatBytesPerPixel(destination->Desc().Format)));
    // Reads from the top left corner at the destination's size, with no scaling. No flip is
    // needed, because the window's rows were already turned over by the copy.
    gl_.ReadPixels(0, 0, static_cast<GLsizei>(pixels->width), static_cast<GLsizei>(pixels->height), format.format,
                   format.type, pixels->bytes.data());
    gl_.PixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (!HOST_GL_CHECK(gl_)) return D3DERR_DRIVERINTERNALERROR;
    return D3D_OK;
}

}  // namespace host
