#include "game/screens/windowtypes.h"
