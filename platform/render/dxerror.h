#pragma once

#include "core/base/tstring.h"
#include "host/dx/result.h"

namespace TS50 {

// "<name>: <description>" of a device or sound result code; "Unknown: n/a" for a code this system does not know.
TString DxErrorText(host::HRESULT code);

// Writes one "DX Error" line for a failed device call, naming the source file (without its folders) and line. An
// out-of-video-memory result first tells the render host.
void ReportDxError(host::HRESULT result, const char* file, int line);

}  // namespace TS50

// The one way device code reports a failed call.
#define REPORT_DX_ERROR(hr) ::TS50::ReportDxError((hr), __FILE__, __LINE__)
