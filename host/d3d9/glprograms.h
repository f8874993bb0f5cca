#pragma once

#include <string>

namespace host {

// GLSL of the GL device. Every program maps Direct3D clip space to GL with pixel centres on integer coordinates
// (half a pixel towards the origin) and Direct3D's 0..1 depth. Render targets are stored with row 0 first, so GL's
// window rows equal Direct3D's rows; drawing into the window, the device puts GL's clip origin at the upper left for
// the same (host/d3d9/gldevice.h).

// The fixed-function pipeline: transform or pre-transformed pixels, vertex lighting with material, texture stages
// 0 and 1, specular add, alpha test, flat or Gouraud colours. The fragment part is compiled once per combination of
// stage settings: its text follows a "#version" line and these constants (the software rasteriser runs a branch on
// a constant far faster than one on a uniform):
//   bool kFlat, kAddSpecular; bool kTextureBound[2], kNearest[2] (point sampling); ivec3 kColorStage[2],
//   kAlphaStage[2] (operation, argument 1, argument 2); int kAlphaFunc (0 = no alpha test, else the comparison).
extern const char* const kFixedVertexSource;
extern const char* const kFixedFragmentSource;

// The 2D program: pre-transformed or transformed (unlit) vertices, a colour per vertex scaled per channel by constants,
// and at most a texture multiplied in. Its fragment part does nothing else (no discard, no flat inputs, coordinates
// straight from the interpolator), which is what lets Mesa's software renderer draw it on its fast linear path. The
// vertex colour is mix(1, diffuse, uUseDiffuse) * uFactor per channel; uTexCoordShift moves coordinates (point
// sampling's nudge). The fragment source is picked by whether the texture reaches the colour (bit 0) and the alpha (bit
// 1); source 4 is the texture alone, for when it reaches both and the vertex colour would be white. The vertex source
// is made for pre-transformed or for transformed vertices.
std::string TwoDVertexSource(bool pretransformed);
extern const char* const k2dFragmentSources[5];

// The toon-shading programs (host/d3d9/toonprograms.h has their maths).
extern const char* const kToonVertexSource;
extern const char* const kToonFragmentSource;

}  // namespace host
