#include "../../core/base/tstring.h"
