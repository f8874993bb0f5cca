#pragma once

namespace host {

// GLSL of the GL device. Every program maps Direct3D clip space to GL with pixel centres on integer coordinates
// (half a pixel towards the origin) and Direct3D's 0..1 depth. Render targets are stored with row 0 first, so GL's
// window rows equal Direct3D's rows and nothing is flipped until the back buffer is presented.

// The fixed-function pipeline: transform or pre-transformed pixels, vertex lighting with material, texture stages
// 0 and 1, specular add, alpha test, flat or Gouraud colours.
extern const char* const kFixedVertexSource;
extern const char* const kFixedFragmentSource;

// The toon-shading programs (host/d3d9/toonprograms.h has their maths).
extern const char* const kToonVertexSource;
extern const char* const kToonFragmentSource;

}  // namespace host
