#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// The compiled scene scripts by scene folder ("levels/31"): the game window makes its scene's script here and hands
// it to the scene's logic. The classes are filed in the table order (scenescripts.cpp); a scene without an entry runs
// in Lua form. Main thread only.

// A new script of the class filed under exactly dir, without its context; null for a scene in Lua form.
std::unique_ptr<ScriptBase> MakeSceneScript(const TS50::TString& dir);
// The folders filed, in the order first filed.
std::vector<TS50::TString> SceneScriptDirs();

// Files a scene class while it lives, after the table's classes and over one of the same folder; a null factory
// leaves the folder in Lua form. Lets tests drive a generated scene's compiled logic through the logic and the game
// window that build it.
class ScopedSceneScript {
public:
    using Factory = std::function<std::unique_ptr<ScriptBase>()>;

    ScopedSceneScript(const TS50::TString& dir, Factory make);
    ~ScopedSceneScript();
    ScopedSceneScript(const ScopedSceneScript&) = delete;
    ScopedSceneScript& operator=(const ScopedSceneScript&) = delete;

    const TS50::TString& Dir() const { return mDir; }
    const Factory& Maker() const { return mMake; }

private:
    TS50::TString mDir;
    Factory mMake;
};

}  // namespace Brassmoor
