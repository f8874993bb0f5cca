#pragma once

#include "core/base/tstring.h"
#include "host/os/module.h"

namespace TS50 {

// The optional collation module of a localised build: a shared object next to the program that exports
// "vtCollate" (two UTF-8 texts, answering below 0, 0 or above 0 as strcmp does). When present, every string
// comparison of the engine goes through it. It is loaded only from the program's own folder.
class TDllCollateHandler {
public:
    static constexpr const char* kModuleName = "vtlocale.so";
    static constexpr const char* kExportName = "vtCollate";

    // A handler over the module with its export, or null when the module is missing or lacks the export.
    static TDllCollateHandler* Create(const char* moduleName = kModuleName);
    virtual ~TDllCollateHandler();
    TDllCollateHandler(const TDllCollateHandler&) = delete;
    TDllCollateHandler& operator=(const TDllCollateHandler&) = delete;

    int Collate(const char* a, const char* b) const { return mFunction(a, b); }
    TCollateFunction GetFunction() const { return mFunction; }

private:
    TDllCollateHandler(host::ModuleHandle module, TCollateFunction function) : mModule(module), mFunction(function) {}

    host::ModuleHandle mModule;
    TCollateFunction mFunction;
};

// The loader the engine's string comparison asks once (SetCollateLoader): the module's function, or null. A module
// found is kept loaded for the rest of the run.
TCollateFunction LoadCollationModule();

}  // namespace TS50
