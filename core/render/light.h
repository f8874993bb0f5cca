#pragma once

#include <cstdint>

#include "core/base/color.h"
#include "core/base/vec.h"

namespace TS50 {

// One light of the scene. The renderer keeps them by index; a disabled light is switched off on the device.
struct TLight {
    std::int32_t type;  // 0 directional, 1 point, 2 spot
    TColor diffuse;
    TColor specular;
    TColor ambient;
    TVec3 position;
    TVec3 direction;
    float range;
    float attenuation0, attenuation1, attenuation2;
    float theta;  // inner cone angle, radians
    float phi;    // outer cone angle, radians
    bool enabled;

    TLight();
    // Colours, vectors, range and cone angles compare by value; the attenuation terms bit for bit, so that +0 and
    // -0 differ.
    bool operator==(const TLight& other) const;
    bool operator!=(const TLight& other) const { return !(*this == other); }
};

// The lighting material of 3D drawing: four colours and the specular power.
struct TMaterial {
    TColor diffuse;
    TColor ambient;
    TColor specular;
    TColor emissive;
    float power = 0.0f;

    bool operator==(const TMaterial& other) const {
        return diffuse == other.diffuse && ambient == other.ambient && specular == other.specular &&
               emissive == other.emissive && power == other.power;
    }
    bool operator!=(const TMaterial& other) const { return !(*this == other); }
};

}  // namespace TS50
