#include "game/app/startgame.h"
