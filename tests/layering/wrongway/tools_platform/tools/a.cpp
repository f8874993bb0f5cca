#include "platform/render/pixelformat.h"
