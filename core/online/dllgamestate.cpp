/*
 * Lets shared objects in the program's folder act as game-state handlers.
 * LoadGameStateHandlerModules collects the fitting file names, sorts them and gives each its own
 * TDllGameState, which loads the module and asks it for a handler object. An adapter that loads
 * passes to the store, whose calls it then forwards through the module's function table. One that
 * fails is deleted on the spot, and its destructor gives back whatever Load had obtained.
 */
#include "core/online/dllgamestate.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/base/debuglog.h"
#include "core/base/settings.h"
#include "core/file/filenames.h"
#include "host/os/program.h"

namespace TS50 {

namespace {

void LogModule(const TString& name, const char* outcome) {
    DebugOut(TString::Format("Game-state handler module %s: %s", name, outcome));
}

}  // namespace

// The name must be longer than the suffix, so ".vtmod.so" alone fails. "stats.vtmod.so" has 14
// characters and the suffix 9, so the comparison starts at 5 and matches.
bool IsGameStateModuleName(const TString& name) {
    const std::string text = name.CStr();
    const std::size_t suffix = std::strlen(kGameStateModuleSuffix);
    if (text.size() <= suffix || text.compare(text.size() - suffix, suffix, kGameStateModuleSuffix) != 0) return false;
    // Either separator would let the name point outside the program's folder.
    if (text.find('/') != std::string::npos || text.find('\\') != std::string::npos) return false;
    return text != std::string("glimpsa") + kGameStateModuleSuffix;
}

TDllGameState::TDllGameState() = default;

// The object goes before the module because mDestroy points to code inside it.
TDllGameState::~TDllGameState() {
    if (mObject && mDestroy) mDestroy(mObject);
    mObject = nullptr;
    host::FreeModule(mModule);
}

bool TDllGameState::Load(const TString& name) {
    // A module handle, once held, is never overwritten, even when a later step of Load failed.
    // After a refused name or a failed load it is still null, and Load may be tried again.
    if (mModule) return false;
    if (!IsGameStateModuleName(name)) {
        LogModule(name, "refused, not a plain file name ending in .vtmod.so");
        return false;
    }
    mModule = host::LoadModule(name.CStr());
    if (!mModule) {
        LogModule(name, "not loaded, missing from the program folder or not loadable");
        return false;
    }
    // Both exports are resolved before create runs, so no object is made without a function to
    // destroy it.
    auto create = reinterpret_cast<TCreateGameStateHandler>(host::GetModuleExport(mModule, "CreateHandler"));
    mDestroy = reinterpret_cast<TDestroyGameStateHandler>(host::GetModuleExport(mModule, "DestroyHandler"));
    if (!create || !mDestroy) {
        LogModule(name, "not used, it lacks CreateHandler or DestroyHandler");
        return false;
    }
    mObject = create();
    if (!mObject) {
        LogModule(name, "not used, its CreateHandler declined");
        return false;
    }
    // The version is checked before any entry of the table is called, since it vouches for the
    // table's layout.
    if (!mObject->functions || mObject->functions->version != TS_GAMESTATE_MODULE_VERSION) {
        LogModule(name, "not used, its function table is of another version");
        // Clearing mObject in the same step keeps the destructor from destroying it a second time.
        mDestroy(std::exchange(mObject, nullptr));
        return false;
    }
    LogModule(name, "loaded");
    return true;
}

// Load leaves mObject set only with a function table present, so just the single entry needs a
// test here.
bool TDllGameState::SetValue(const char* key, const char* value) {
    if (!mObject || !mObject->functions->setValue) return false;
    return mObject->functions->setValue(mObject, key, value) != 0;
}

const char* TDllGameState::GetValue(const char* key, const char* current) {
    if (!mObject || !mObject->functions->getValue) return current;
    return mObject->functions->getValue(mObject, key, current);
}

bool TDllGameState::QueryRestartMode() {
    return mObject && mObject->functions->queryRestartMode && mObject->functions->queryRestartMode(mObject) != 0;
}

bool TDllGameState::QueryJumpToMenu() {
    return mObject && mObject->functions->queryJumpToMenu && mObject->functions->queryJumpToMenu(mObject) != 0;
}

bool TDllGameState::QueryMuteGame() {
    return mObject && mObject->functions->queryMuteGame && mObject->functions->queryMuteGame(mObject) != 0;
}

bool TDllGameState::QueryPaused() {
    return mObject && mObject->functions->queryPaused && mObject->functions->queryPaused(mObject) != 0;
}

int LoadGameStateHandlerModules(TGameState* store) {
    std::vector<TString> names;
    TDirIterator folder(TString(host::GetProgramFolder().c_str()));
    for (TString name; folder.Next(name);) {
        if (IsGameStateModuleName(name)) names.push_back(name);
    }
    // The order of loading is the order in which the store asks the handlers, so it must not
    // depend on how the folder lists its files. The comparison is by bytes: "B" sorts before "a".
    std::sort(names.begin(), names.end(),
              [](const TString& a, const TString& b) { return std::strcmp(a.CStr(), b.CStr()) < 0; });
    const bool allowed = GetSettingBool("handlermodules") && store;
    int added = 0;
    for (const TString& name : names) {
        if (!allowed) {
            LogModule(name, "not loaded, the setting handlermodules is off");
            continue;
        }
        auto handler = std::make_unique<TDllGameState>();
        // Leaving the loop body deletes the adapter and with it unloads a module that was loaded
        // but not usable.
        if (!handler->Load(name)) continue;
        store->AddHandler(handler.release());
        ++added;
    }
    return added;
}

}  // namespace TS50
