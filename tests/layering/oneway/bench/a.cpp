#include "tests/support/offscreenvideo.h"
#include "game/scene/levellogic.h"
