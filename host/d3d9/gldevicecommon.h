#pragma once

#include <string>

#include "host/d3d9/gldevice.h"

// What the GL device's source files share: the program records, the storage format table and small conversions.
// gldevice.cpp holds the device, its start and its pipeline state; gldevicedraw.cpp the draw paths and their
// programs; gldevicetargets.cpp storage, render targets, presentation and read-back.
namespace host {

namespace gldetail {

struct GlFormat {
    GLenum internal, format, type;
};

// X8R8G8B8 render targets are stored with an alpha channel, for the BGRA layout below, and keep it at 1, which is
// what blending and sampling read from a target without alpha on the platform: they are made opaque, cleared with
// alpha 1, and draws do not write alpha.
inline bool KeepsAlphaOpaque(D3DFORMAT format) { return format == D3DFMT_X8R8G8B8; }

// How each stored format travels to and from GL. Formats without alpha use internal formats without alpha, so
// that they read back and blend with alpha 1 as on the platform; X8R8G8B8 render targets are the exception above.
// The 32-bit BGRA formats ask for unsized storage: given BGRA data, Mesa then stores them as BGRA, the layout its
// software renderer's fast path reads and writes (unsized RGB storage does not get it).
bool GlFormatOf(D3DFORMAT format, bool renderTarget, GlFormat* out);

inline void ColorToFloats(D3DCOLOR c, float out[4]) {
    out[0] = ((c >> 16) & 0xFF) / 255.0f;
    out[1] = ((c >> 8) & 0xFF) / 255.0f;
    out[2] = (c & 0xFF) / 255.0f;
    out[3] = ((c >> 24) & 0xFF) / 255.0f;
}

// Links a program from a vertex shader (kept for other programs) and fragment source; 0 on failure.
GLuint Link(const gl::Functions& gl, GLuint vs, const std::string& fragment);

}  // namespace gldetail

struct GlDevice::FixedProgram {
    GLuint program;
    GLint pretransformed, viewport, worldView, projection, normalMatrix, lighting, normalize, localViewer, hasDiffuse,
        materialFromVertex, material, power, ambient, lightCount, lightType, lightDiffuse, lightSpecular, lightAmbient,
        lightPosition, lightDirection, lightAttenuation, lightSpot, textureFactor, alphaRef;
};

struct GlDevice::TwoDProgram {
    GLuint program;
    GLint viewport, worldView, projection, useDiffuse, factor, texCoordShift;
};

struct GlDevice::ToonUniforms {
    GLint vertexConstants, viewport, normalCube, ramp, surface, bound, pixelConstants;
};

}  // namespace host
