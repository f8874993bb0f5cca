#include "game/app/windowtypes.h"
