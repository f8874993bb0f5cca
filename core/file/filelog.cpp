/*
 * Logs a line through "%s", so its percent signs stay literal.
 */
#include "core/file/filelog.h"

#include "host/log.h"

namespace TS50 {

void FileLogLine(const TString& line) { host::Log("%s", line.CStr()); }

}  // namespace TS50
