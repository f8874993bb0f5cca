#pragma once

#include <string>

// Loadable modules (shared objects) that sit next to the program file.
namespace host {

struct ModuleTag;
using ModuleHandle = ModuleTag*;

// Loads the module with this exact file name from the program's own folder. Names holding a path
// separator or ".." are refused with a log line, so a module is never taken from anywhere else. Null when
// refused, missing (silently) or not loadable (logged).
ModuleHandle LoadModule(const std::string& fileName);
// Address of the module's export; null when the module is null or has no such export.
void* GetModuleExport(ModuleHandle module, const char* name);
// Unloads the module; null is ignored.
void FreeModule(ModuleHandle module);

}  // namespace host
