/*
 * Sets a light's starting values and compares lights; the renderer uses the comparison to skip
 * storing a light that has not changed.
 */
#include "core/render/light.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace TS50 {

namespace {

// Compares representations, so a NaN equals a NaN with the same bits, which == would deny.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

bool SameVec(const TVec3& a, const TVec3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

TLight::TLight()
    : type(0),
      diffuse(1.0f, 1.0f, 1.0f, 0.0f),
      position(0.0f, 0.0f, 0.0f),
      direction(0.0f, 0.0f, 1.0f),
      range(std::sqrt(std::numeric_limits<float>::max())),
      attenuation0(0.0f),
      attenuation1(0.0f),
      attenuation2(0.0f),
      theta(0.0f),
      phi(0.0f),
      enabled(true) {}

// A NaN in range, theta or phi makes a light unequal even to its own copy.
bool TLight::operator==(const TLight& o) const {
    return type == o.type && diffuse == o.diffuse && specular == o.specular && ambient == o.ambient &&
           SameVec(position, o.position) && SameVec(direction, o.direction) && range == o.range && theta == o.theta &&
           phi == o.phi && enabled == o.enabled && SameBits(attenuation0, o.attenuation0) &&
           SameBits(attenuation1, o.attenuation1) && SameBits(attenuation2, o.attenuation2);
}

}  // namespace TS50
