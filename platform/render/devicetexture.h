#pragma once

#include <cstdint>
#include <memory>

#include "host/d3d9/interfaces.h"

namespace TS50 {

class TTexture;

// The device storage behind a drawable texture, as the renderer binds it. Surface textures provide it; proxy
// textures reach it through their page.
class TDeviceTexture {
public:
    virtual ~TDeviceTexture() = default;
    // No reference is added; null while the storage has no device texture.
    virtual host::IDirect3DTexture9* GetD3DTexture() = 0;
    virtual bool IsRenderTargetStorage() const = 0;
    // Size of the device texture, which may exceed the texture's own.
    virtual std::uint32_t GetAllocatedWidth() const = 0;
    virtual std::uint32_t GetAllocatedHeight() const = 0;
};

// The storage behind a texture: the texture itself, or behind a proxy its page, recursively; null when there is
// none.
TDeviceTexture* ResolveDeviceTexture(const std::shared_ptr<TTexture>& texture);

}  // namespace TS50
