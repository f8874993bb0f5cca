#include "core/render/effect.h"

// Interim: the Direct3D side's setters are not on this branch yet, so the passes send no settings. Replaced by
// the real operations as soon as TRendererImpl lands.
namespace TS50 {

bool TEffect::Apply(TRendererImpl&, TRendererData&) { return true; }
bool TBasicEffect::Apply(TRendererImpl& impl, TRendererData& state) { return TEffect::Apply(impl, state); }
bool T3dEffect::Apply(TRendererImpl& impl, TRendererData& state) { return TBasicEffect::Apply(impl, state); }
bool TInkingEffect::Apply(TRendererImpl&, TRendererData&) { return false; }
bool TToonShadingEffect::Apply(TRendererImpl& impl, TRendererData& state) { return TEffect::Apply(impl, state); }

}  // namespace TS50
