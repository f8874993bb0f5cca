#pragma once

#include <cstdint>

#include "host/d3d9/types.h"

namespace host::testing {

// The three vertex layouts the engine draws with.
struct PixelVertex {  // pre-transformed: target pixels, depth, 1/w
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};
constexpr std::uint32_t kPixelFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct ColorVertex {  // transformed by world, view and projection; lighting off
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};
constexpr std::uint32_t kColorFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;

struct LitVertex {  // lit with the material
    float x, y, z;
    float nx, ny, nz;
    float u, v;
};
constexpr std::uint32_t kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;

static_assert(sizeof(PixelVertex) == 28 && sizeof(ColorVertex) == 24 && sizeof(LitVertex) == 32, "layouts");

// A quad as a triangle fan: corners clockwise from the top left.
inline void MakeQuad(PixelVertex out[4], float x0, float y0, float x1, float y1, D3DCOLOR color = 0xFFFFFFFFu) {
    out[0] = {x0, y0, 0.5f, 1.0f, color, 0.0f, 0.0f};
    out[1] = {x1, y0, 0.5f, 1.0f, color, 1.0f, 0.0f};
    out[2] = {x1, y1, 0.5f, 1.0f, color, 1.0f, 1.0f};
    out[3] = {x0, y1, 0.5f, 1.0f, color, 0.0f, 1.0f};
}

// The engine's 2D projection for a target of that size: whole units on pixel edges, half a pixel off the centres.
inline D3DMATRIX EngineOrtho2d(float width, float height) {
    D3DMATRIX ortho{};
    ortho.m[0][0] = 2.0f / width;
    ortho.m[1][1] = -2.0f / height;
    ortho.m[2][2] = 1.0f;
    ortho.m[3][0] = -1.0f - 1.0f / width;
    ortho.m[3][1] = 1.0f + 1.0f / height;
    ortho.m[3][3] = 1.0f;
    return ortho;
}

}  // namespace host::testing
