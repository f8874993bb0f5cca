#pragma once

#include "game/app/windowtypes.h"

namespace Brassmoor {

// The window types of the sample dialog beside the engine's widgets: "SampleBox" (a rectangle in the style's
// "color"), "SampleSprite" (the animation named by "animation", looping in the middle of the window) and
// "SampleEffect" (the particle effect script named by "effect", emitting from the middle of the window's bottom
// edge).
WindowTypeTable SampleWindowTypes();

}  // namespace Brassmoor
