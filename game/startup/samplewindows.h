#pragma once

namespace Brassmoor {

// The window types of the sample dialog, until the engine's widgets land: "SampleBox" (a rectangle in the
// style's "color"), "SamplePicture" (the picture named by "image", stretched over the window) and
// "SampleCloseBox" (a box whose click sends a button press named after it) and "SampleSprite" (the animation
// named by "animation", looping in the middle of the window) and "SampleEffect" (the particle effect script named
// by "effect", emitting from the middle of the window's bottom edge). Registers them with the window manager.
void RegisterSampleWindows();

}  // namespace Brassmoor
