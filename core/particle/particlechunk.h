#pragma once

namespace TS50 {

// The Lua source of the particle language, run once in every new particle Lua state.
const char* ParticleChunkSource();

}  // namespace TS50
