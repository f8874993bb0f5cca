#include "host/net/wininet.h"
