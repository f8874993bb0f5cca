#pragma once

#include "core/render/renderer.h"
#include "platform/render/dxrendererimpl.h"

namespace TS50::testing {

// The engine's renderer on the current render host, sized to the screen and with its draw cache made, as the
// frame set-up does once the device stands.
inline TRenderer* StartRenderer(int width, int height) {
    InstallDxRenderer();
    TRenderer* renderer = TRenderer::Instance();
    renderer->GetImpl()->SetScreenSize(width, height);
    renderer->SetOption("initcache", "");
    return renderer;
}

// The Direct3D side of the live renderer, for tests of its caches and device events.
inline TDxRendererImpl* DxImpl(TRenderer* renderer) { return static_cast<TDxRendererImpl*>(renderer->GetImpl()); }

}  // namespace TS50::testing
