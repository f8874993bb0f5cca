#include "core/window/windowmanager.h"
