#pragma once

#include <vector>

#include "core/base/tstring.h"
#include "game/scene/levelimages.h"

namespace Brassmoor {

// Points a player could click to hit a picture or a sector of a puzzle's set, for the puzzles' read-only views.

// A point that the picture's pixel test hits, searched from its centre's row outwards; false when none does (no
// picture, no texture, or hidden while visibleOnly).
bool FindImageHitPoint(LevelImages& set, const TS50::TString& name, bool visibleOnly, int& x, int& y);

// The same, at a point that hits none of the pictures of avoid: where pictures overlap and a puzzle takes the
// first of them that is hit, the point for a later one.
bool FindImageHitPointAvoiding(LevelImages& set, const TS50::TString& name, const std::vector<TS50::TString>& avoid,
                               bool visibleOnly, int& x, int& y);

// A point inside the enabled sector's mask, nearest its middle row; false when there is none.
bool FindSectorPoint(const LevelImages& set, const TS50::TString& name, int& x, int& y);

}  // namespace Brassmoor
