/*
 * Puts a settings record into its unset state, at construction and on each Reset.
 */
#include "core/render/renderstateblock.h"

#include "core/render/texture.h"

namespace TS50 {

TRenderStateBlock::TRenderStateBlock() { Reset(); }

void TRenderStateBlock::Reset() {
    shadeMode = blendMode = filter = cullMode = -1;
    for (auto& stage : addressModes) stage[0] = stage[1] = -1;
    texture = boundTexture = shadingTexture = TNullTexture::Instance();
    depthWrite = depthTest = colorWrite = alphaWrite = 2;
    alphaRef = -1;
    lights.clear();
    // Alpha alone marks the colour as unset; the other components keep their earlier values.
    ambient.a = -1.0f;
    material.ambient.a = -100.0f;
}

}  // namespace TS50
