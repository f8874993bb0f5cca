#include "game/scene/scenescript.h"
