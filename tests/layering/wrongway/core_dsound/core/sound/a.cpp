#include "host/dsound/dsound.h"
