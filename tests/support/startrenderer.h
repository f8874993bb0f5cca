#pragma once

#include "core/render/renderer.h"
#include "platform/render/rendererimpl.h"

namespace TS50::testing {

// The engine's renderer on the current render host, sized to the screen and with its draw cache made, as the
// frame set-up does once the device stands.
inline TRenderer* StartRenderer(int width, int height) {
    TRenderer* renderer = TRenderer::Instance();
    renderer->GetImpl()->SetScreenSize(width, height);
    renderer->SetOption("initcache", "");
    return renderer;
}

}  // namespace TS50::testing
