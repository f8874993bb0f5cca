#include "core/image/imagecodec.h"
