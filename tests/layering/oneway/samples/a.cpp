#include "core/window/window.h"
