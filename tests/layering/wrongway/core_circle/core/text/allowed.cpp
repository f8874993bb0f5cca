#include "core/render/renderer.h"
