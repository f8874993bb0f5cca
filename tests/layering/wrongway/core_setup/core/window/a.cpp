#include "core/app/commandline.h"
