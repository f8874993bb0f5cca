#include "game/startup/startgame.h"
