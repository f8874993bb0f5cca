#pragma once

#include <cstdint>

#include "host/d3d9/types.h"

namespace host {

// Names of states and formats for log lines and recorded calls; a value without a name gives null.
const char* RenderStateName(std::uint32_t state);
const char* TextureStageStateName(std::uint32_t type);
const char* SamplerStateName(std::uint32_t type);
const char* FormatName(std::uint32_t format);
const char* PrimitiveTypeName(std::uint32_t type);
const char* TransformStateName(std::uint32_t state);

// Bytes per pixel of a format this layer can store; 0 for a format it cannot.
std::uint32_t FormatBytesPerPixel(D3DFORMAT format);
bool IsDepthFormat(D3DFORMAT format);

}  // namespace host
