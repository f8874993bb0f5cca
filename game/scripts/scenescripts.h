#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// The compiled scene scripts by scene folder ("levels/31"): the game window makes its scene's script here and hands
// it to the scene's logic. The classes are filed in the table order (scenescripts.cpp).
//
// A scene whose class is still a stand-in has its folder filed without a maker: it runs in Lua form, and the first
// time it is asked for in the program a log line says that the class is not built. Scenes without an entry run in
// Lua form too. Main thread only.

// A new script of the class filed under exactly dir, without its context; null for a scene in Lua form.
std::unique_ptr<ScriptBase> MakeSceneScript(const TS50::TString& dir);
// Whether dir is filed with a stand-in for a class not yet built.
bool IsSceneScriptStandIn(const TS50::TString& dir);
// The folders filed, compiled classes and stand-ins, in the order first filed.
std::vector<TS50::TString> SceneScriptDirs();

// Files a scene class while it lives, after the table's classes and over one of the same folder; a null factory
// files a stand-in. Lets tests drive a generated scene's compiled logic through the logic and the game window that
// build it.
class ScopedSceneScript {
public:
    using Factory = std::function<std::unique_ptr<ScriptBase>()>;

    ScopedSceneScript(const TS50::TString& dir, const TS50::TString& className, Factory make);
    ~ScopedSceneScript();
    ScopedSceneScript(const ScopedSceneScript&) = delete;
    ScopedSceneScript& operator=(const ScopedSceneScript&) = delete;

    const TS50::TString& Dir() const { return mDir; }
    const TS50::TString& ClassName() const { return mClassName; }
    const Factory& Maker() const { return mMake; }
    bool* Reported() { return &mReported; }

private:
    TS50::TString mDir;
    TS50::TString mClassName;
    Factory mMake;
    bool mReported = false;
};

}  // namespace Brassmoor
