#pragma once

#include "core/render/renderer.h"
#include "platform/render/dxrendererimpl.h"

namespace TS50::testing {

// The engine's renderer on the current render host, with the platform's renderer and texture storage installed,
// sized to the screen and with its draw cache made, as the frame set-up does once the device stands.
TRenderer* StartRenderer(int width, int height);

// The Direct3D side of the live renderer, for tests of its caches and device events.
inline TDxRendererImpl* DxImpl(TRenderer* renderer) { return static_cast<TDxRendererImpl*>(renderer->GetImpl()); }

}  // namespace TS50::testing
