#include "game/player/../../platform/shell/enginemain.h"
