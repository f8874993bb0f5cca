/*
 * Files compiled scene scripts by folder: registration copies the registry's four context pointers
 * into the script, so whatever Find returns already has its context, while an unknown folder gives
 * null.
 */
#include "game/scene/levelscriptregistry.h"

namespace Brassmoor {

void LevelScriptRegistry::Register(std::unique_ptr<ScriptBase> script, const TS50::TString& dir) {
    script->logic = mLogic;
    script->images = mImages;
    script->items = mItems;
    script->host = mHost;
    mScripts[dir] = std::move(script);
}

ScriptBase* LevelScriptRegistry::Find(const TS50::TString& dir) const {
    const auto found = mScripts.find(dir);
    return found == mScripts.end() ? nullptr : found->second.get();
}

}  // namespace Brassmoor
