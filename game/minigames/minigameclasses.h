#pragma once

#include <memory>

#include "core/base/tstring.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

class MinigameBase;

// Makes a puzzle on its folder ("levels/" + args.name) from the opener's arguments.
using MinigameFactory = std::unique_ptr<MinigameBase> (*)(const TS50::TString& dir, const MinigameArgs& args);

// The factory of a puzzle class by its class name ("MinigameCode"); null for a class that is not built.
MinigameFactory FindMinigameClass(const TS50::TString& puzzleClass);

}  // namespace Brassmoor
