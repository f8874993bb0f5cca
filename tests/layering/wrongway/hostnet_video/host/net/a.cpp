#include "host/video/glwindow.h"
