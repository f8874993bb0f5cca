#include "game/scripts/scriptbase.h"
