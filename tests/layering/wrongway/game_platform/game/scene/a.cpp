#include "platform/shell/hostplatformdata.h"
