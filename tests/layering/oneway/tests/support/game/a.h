#include "game/app/gameinit.h"
