#include "core/anim/anmfile.h"
