#include "host/gl/functions.h"
