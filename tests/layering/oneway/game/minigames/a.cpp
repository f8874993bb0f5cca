#include "game/scene/minigameargs.h"
