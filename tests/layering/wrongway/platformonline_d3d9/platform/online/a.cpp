#include "host/d3d9/types.h"
