#include "host/win/messages.h"
