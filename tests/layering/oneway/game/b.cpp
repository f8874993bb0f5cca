#include "samples/sampledialogs.h"
