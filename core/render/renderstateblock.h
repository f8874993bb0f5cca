#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/base/color.h"
#include "core/render/light.h"

namespace TS50 {

class TTexture;

// A record of render settings in which every setting has an "unset" value, so that a holder can tell a setting
// never given from one that was. The facade keeps one for its scene lights and ambient colour; the Direct3D side
// keeps a pending and an applied one.
struct TRenderStateBlock {
    static constexpr int kAddressStages = 8;

    std::int32_t shadeMode;                        // 1 flat, 2 Gouraud, 3 toon, 4 wireframe; -1 unset
    std::int32_t blendMode;                        // 0..6; -1 unset
    std::int32_t filter;                           // 0 point, 1 linear; -1 unset
    std::int32_t addressModes[kAddressStages][2];  // U, V per stage: 1 wrap, 2 mirror, else clamp; -1 unset
    std::int32_t cullMode;                         // 1 none, 2 clockwise, 3 counter-clockwise; -1 unset
    std::shared_ptr<TTexture> texture;             // stage 0; the null texture when unset
    std::shared_ptr<TTexture> boundTexture;        // applied record only: what backs stage 0 (a proxy's page)
    std::int32_t depthWrite, depthTest, colorWrite, alphaWrite;  // 0 off, 1 on; 2 unset
    std::int32_t alphaRef;                     // 0 no alpha test, else pass when alpha >= it; -1 unset
    std::shared_ptr<TTexture> shadingTexture;  // ramp texture of the toon pass; the null texture when unset
    std::vector<TLight> lights;
    TColor ambient;      // alpha -1 when unset
    TMaterial material;  // second colour's alpha -100 when unset

    // Ambient colour and material zeroed, then Reset.
    TRenderStateBlock();
    void Reset();
};

}  // namespace TS50
