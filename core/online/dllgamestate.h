#pragma once

#include "core/base/tstring.h"
#include "core/online/gamestate.h"
#include "core/online/gamestatemodule.h"
#include "host/os/module.h"

namespace TS50 {

// A game-state handler that forwards the store's calls to a handler made by a module (gamestatemodule.h).
// Shutdown stays the base behaviour and is not forwarded.
class TDllGameState : public TGameStateHandler {
public:
    TDllGameState();
    // Destroys the module's handler, then unloads the module.
    ~TDllGameState() override;
    TDllGameState(const TDllGameState&) = delete;
    TDllGameState& operator=(const TDllGameState&) = delete;

    // Loads the module of this plain file name from the program's folder and makes its handler. False (with a log
    // line naming the reason) for a name without the module suffix, a module that is missing or does not load,
    // a missing export, a declined handler or a function table of another version.
    bool Load(const TString& name);

    bool SetValue(const char* key, const char* value) override;
    const char* GetValue(const char* key, const char* current) override;
    bool QueryRestartMode() override;
    bool QueryJumpToMenu() override;
    bool QueryMuteGame() override;
    bool QueryPaused() override;

private:
    host::ModuleHandle mModule = nullptr;
    TDestroyGameStateHandler mDestroy = nullptr;
    TGameStateModuleHandler* mObject = nullptr;
};

// The suffix a module's file name ends with, exactly.
constexpr const char* kGameStateModuleSuffix = ".vtmod.so";

// True for a plain file name that ends in the module suffix and is not the preview build's own module.
bool IsGameStateModuleName(const TString& name);

// The start-up's module pass: with the setting "handlermodules" on, every module in the program's folder (not its
// sub-folders) is loaded, in name order, and handed to the store, each load logged; with it off, or without a
// store, the modules found are only logged. Answers the number of handlers added.
int LoadGameStateHandlerModules(TGameState* store);

}  // namespace TS50
