#pragma once

#include <vector>

#include "core/base/vec.h"
#include "game/scene/levelimages.h"

namespace Brassmoor {

// Where a solver clicks: points that a puzzle's own hit tests accept, found from the puzzle's data without
// changing it.
//
// The set pixel of the sector's mask nearest its rectangle's centre (strictly inside the rectangle, as
// LevelImages::IsPointInSector asks); false when the mask has none.
bool SectorClickPoint(const LevelImages::Sector& sector, int& x, int& y);

// A point inside the picture's rectangle (its texture's size centred on its position), as near its centre as
// possible, that lies outside every rectangle of avoid; false when there is none. The picture's pixels are not
// read: the game's placeholder shapes are opaque around their centres.
bool PictureClickPoint(const LevelImages::Image& image, const std::vector<const LevelImages::Image*>& avoid, int& x,
                       int& y);

}  // namespace Brassmoor
