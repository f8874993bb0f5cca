#pragma once

#include "core/base/tstring.h"

namespace TS50 {

// One diagnostic line of the file layer.
void FileLogLine(const TString& line);

}  // namespace TS50
