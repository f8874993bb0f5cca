#pragma once

#include <cstdint>

#include "host/d3d9/resources.h"

namespace host {

// The toon-shading programs, as the token streams handed to CreateVertexShader and CreatePixelShader. Each stream
// names one built-in program; the GL device runs it as GLSL written from the program's maths:
//
// Vertex program (inputs: position, normal, texture coordinate):
//   position = (position, 1) transformed by the rows of c0-c3;
//   t0 = normalize(normal transformed by the rows of c4-c6); t1 = c7; t2 = c8; t3 = the texture coordinate.
// Pixel program (stage 0 a normalisation cube map, stage 2 a ramp texture, stage 3 the surface texture):
//   n = 2 * cube(t0) - 1; r = (saturate(dot(t1, n)), saturate(dot(t2, n)));
//   colour = c3.rgb * (c2.rgb * surface(t3).rgb) * ramp(r).rgb, alpha 1.
extern const std::uint32_t kToonVertexShaderTokens[];
extern const std::uint32_t kToonPixelShaderTokens[];

// The built-in program a token stream names; false for any other stream (or the wrong kind of program).
bool IdentifyVertexProgram(const std::uint32_t* tokens, ShaderProgram* program);
bool IdentifyPixelProgram(const std::uint32_t* tokens, ShaderProgram* program);

}  // namespace host
