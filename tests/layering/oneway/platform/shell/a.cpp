#include "host/win/window.h"
