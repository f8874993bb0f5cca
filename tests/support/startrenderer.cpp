/*
 * Readies the singleton renderer for a test in one call.
 */
#include "tests/support/startrenderer.h"

namespace TS50::testing {

TRenderer* StartRenderer(int width, int height) {
    InstallDxRenderer();
    TRenderer* renderer = TRenderer::Instance();
    renderer->GetImpl()->SetScreenSize(width, height);
    renderer->SetOption("initcache", "");
    // The singleton stays shared: WindowDrawTest ends it with TRenderer::DestroyInstance(), not
    // delete.
    return renderer;
}

}  // namespace TS50::testing
