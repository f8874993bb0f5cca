#include "tests/support/offscreenvideo.h"
