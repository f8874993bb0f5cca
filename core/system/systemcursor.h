#pragma once

namespace TS50 {

// The name of the built-in cursor picture: a 32 x 32 PNG of the standard arrow, black with a white inside on a
// transparent ground, its hot spot at the tip (0, 0).
constexpr const char* kSystemCursorImageName = "__systemcursor__.png";

// Registers the built-in picture under kSystemCursorImageName as an in-memory file, unless a file of that name
// already resolves. The platform runs it before the asset scan, so a picture of that name among the game's own
// assets takes its place.
void RegisterSystemCursorImage();

}  // namespace TS50
