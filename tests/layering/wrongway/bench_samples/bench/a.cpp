#include "samples/samplewindows.h"
