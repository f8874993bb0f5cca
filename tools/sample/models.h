#pragma once

#include <string>
#include <utility>
#include <vector>

// The sample's 3D models: chess pieces turned on a lathe from a profile, each part with outward unit normals,
// texture coordinates and a small flat-coloured texture of its own, written as a ".p3d" (the engine's protocol
// buffers) or a Collada ".dae". Shapes: "pawn" (a base and a head with textures and a collar without one) and
// "tower" (one textured part). Every part is a skin over two bones, and the file holds a looping walk for them
// ("walk" in a ".p3d", the Collada file's "animation"). The same entry always gives the same bytes.
namespace sample {

// name in the archive -> bytes
using ModelFiles = std::vector<std::pair<std::string, std::string>>;

// The model file folder + "/" + name + "." + format and its textures: beside a ".p3d" (which names them relative to
// its folder) and under "textures/" beside a ".dae" (where the Collada reader looks). The model inside is named
// after the shape with a capital ("Pawn") in a ".p3d" and "<Shape>Scene" (the visual scene) in a ".dae". Empty
// for a shape or format it does not know.
ModelFiles MakeModel(const std::string& folder, const std::string& name, const std::string& shape,
                     const std::string& format);

}  // namespace sample
