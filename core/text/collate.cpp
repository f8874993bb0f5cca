#include "core/text/collate.h"

namespace TS50 {

TDllCollateHandler* TDllCollateHandler::Create(const char* moduleName) {
    host::ModuleHandle module = host::LoadModule(moduleName);
    if (!module) return nullptr;
    auto function = reinterpret_cast<TCollateFunction>(host::GetModuleExport(module, kExportName));
    if (!function) {
        host::FreeModule(module);
        return nullptr;
    }
    return new TDllCollateHandler(module, function);
}

TDllCollateHandler::~TDllCollateHandler() { host::FreeModule(mModule); }

TCollateFunction LoadCollationModule() {
    // Comparisons may run until the very end of the process, so the module is never unloaded.
    static TDllCollateHandler* const handler = TDllCollateHandler::Create();
    return handler ? handler->GetFunction() : nullptr;
}

}  // namespace TS50
