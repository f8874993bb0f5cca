/*
 * Turns device result codes into readable text and debug log lines, and passes an
 * out-of-video-memory result to the render host, if one is set, before logging.
 */
#include "platform/render/dxerror.h"

#include <cstdint>
#include <cstring>

#include "core/base/debuglog.h"
#include "platform/render/renderhost.h"

namespace TS50 {

TString DxErrorText(host::HRESULT code) {
    const char* name = host::ResultName(code);
    const char* description = host::ResultDescription(code);
    return TString::Format("%s: %s", name ? name : "Unknown", description ? description : "n/a");
}

void ReportDxError(host::HRESULT result, const char* file, int line) {
    if (result == host::D3DERR_OUTOFVIDEOMEMORY) {
        if (TRenderHost* renderHost = GetRenderHost()) renderHost->OnOutOfVideoMemory();
    }
    // Only what follows the last forward slash is logged: "a/b/c.cpp" becomes "c.cpp".
    const char* slash = file ? std::strrchr(file, '/') : nullptr;
    DebugOut(TString::Format("DX Error: %s (0x%x), File %s, Line %d", DxErrorText(result),
                             static_cast<std::uint32_t>(result), slash ? slash + 1 : file, line));
}

}  // namespace TS50
