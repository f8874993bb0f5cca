#include "tests/core/file/filetestsupport.h"
