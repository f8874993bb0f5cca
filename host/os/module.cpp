/*
 * Loads shared objects by plain file name from the program's folder and hands out the dlopen
 * handle under an opaque pointer type.
 */
#include "host/os/module.h"

#include <dlfcn.h>

#include <cstdio>

#include "host/os/files.h"
#include "host/os/log.h"
#include "host/os/program.h"

namespace host {

ModuleHandle LoadModule(const std::string& fileName) {
    if (fileName.empty() || fileName.find('/') != std::string::npos || fileName.find('\\') != std::string::npos ||
        fileName.find("..") != std::string::npos) {
        Log("Module: refused to load '%s': only plain file names in the program folder", fileName.c_str());
        return nullptr;
    }
    const std::string folder = GetProgramFolder();
    if (folder.empty()) return nullptr;
    const std::string path = folder + "/" + fileName;
    if (!PathExists(path)) return nullptr;  // optional modules are simply absent
    // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
    // keeps the module's symbols from resolving those of modules loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* error = dlerror();
        Log("Module: cannot load %s: %s", path.c_str(), error ? error : "unknown error");
        return nullptr;
    }
    return static_cast<ModuleHandle>(handle);
}

void* GetModuleExport(ModuleHandle module, const char* name) {
    if (!module || !name) return nullptr;
    return dlsym(module, name);
}

void FreeModule(ModuleHandle module) {
    if (module) dlclose(module);
}

}  // namespace host
