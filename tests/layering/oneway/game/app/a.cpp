#include "platform/shell/enginemain.h"
