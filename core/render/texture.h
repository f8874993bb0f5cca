#pragma once

#include <cstdint>
#include <memory>

#include "core/base/rtti.h"
#include "core/base/tstring.h"

namespace TS50 {

// The engine's abstract texture, as far as drawing needs it: size, name, the questions the renderer asks before
// binding it, pixel access and the part of a page it stands for. Concrete textures (surface, proxy, animated,
// null) implement it.
class TTexture : public std::enable_shared_from_this<TTexture> {
    TS_DECLARE_ROOT_CLASS(TTexture)
public:
    virtual ~TTexture() = default;

    virtual std::uint32_t GetWidth() const = 0;
    virtual std::uint32_t GetHeight() const = 0;
    virtual TString GetName() const = 0;
    // Pixels kept only as a copy source: never bound for drawing.
    virtual bool IsSlow() const = 0;
    virtual bool IsRenderTarget() const = 0;
    virtual bool HasAlpha() const = 0;
    // 32-bit 0xAARRGGBB pixels and the row pitch in pixels; mode 0 read-write, 1 read-only, 2 write-only.
    // False while the pixels are not available; a true answer is matched by one Unlock.
    virtual bool Lock(std::uint32_t** pixels, std::int32_t* pitch, int mode) = 0;
    virtual void Unlock() = 0;
    // The texture-coordinate mapping into its page, {offset u, offset v, scale u, scale v}, and whether the
    // rectangle lies turned; false for a texture that is its own page.
    virtual bool GetSourceRect(float uvRect[4], bool* rotated) const = 0;
};

// A texture that stands for a rectangle of another texture (an atlas page).
class TProxyTexture : public TTexture {
    TS_DECLARE_CLASS(TProxyTexture, TTexture)
public:
    virtual std::shared_ptr<TTexture> GetTarget() const = 0;
};

// The shared texture that stands for "no texture": size 0, empty name, draws and locks nothing.
class TNullTexture final : public TTexture {
    TS_DECLARE_CLASS(TNullTexture, TTexture)
public:
    static std::shared_ptr<TTexture> Instance();

    std::uint32_t GetWidth() const override { return 0; }
    std::uint32_t GetHeight() const override { return 0; }
    TString GetName() const override { return TString(); }
    bool IsSlow() const override { return false; }
    bool IsRenderTarget() const override { return false; }
    bool HasAlpha() const override { return false; }
    bool Lock(std::uint32_t**, std::int32_t*, int) override { return false; }
    void Unlock() override {}
    bool GetSourceRect(float[4], bool*) const override { return false; }
};

}  // namespace TS50
