#include "host/os/thread.h"
