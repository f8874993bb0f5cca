#include "platform/render/dxrendererimpl.h"
