#pragma once

#include <map>
#include <memory>

#include "core/base/tstring.h"

namespace Brassmoor {

class GameItems;
class LevelHost;
class LevelImages;
class LevelLogic;

// A scene's logic in compiled form: one subclass per scene, run by its LevelLogic in place of the folder's
// "start.lua" and "logic.lua". The context is set by the registry that owns the script; host is null when the
// logic has no game window. Main thread only.
class ScriptBase {
public:
    virtual ~ScriptBase() = default;

    // Once per scene event (click, pointer move, hint request); the logic's questions answer from its event state.
    virtual void RunLogic() = 0;
    // Once, while the scene's logic is built.
    virtual void Start() = 0;
    // A minigame opened from the scene under name was solved and closed.
    virtual void MinigameFinished(TS50::TString name) = 0;
    // A timer of the scene ran out, or was still pending when the scene went.
    virtual void TimerFinished(TS50::TString name) = 0;

    LevelLogic* logic = nullptr;
    LevelImages* images = nullptr;
    GameItems* items = nullptr;
    LevelHost* host = nullptr;
};

// The compiled scene scripts by scene folder ("levels/31"), made for one LevelLogic and sharing its context.
// Scenes without an entry run in Lua form.
class LevelScriptRegistry {
public:
    LevelScriptRegistry(LevelHost* host, LevelLogic* logic, LevelImages* images, GameItems* items)
        : mHost(host), mLogic(logic), mImages(images), mItems(items) {}
    LevelScriptRegistry(const LevelScriptRegistry&) = delete;
    LevelScriptRegistry& operator=(const LevelScriptRegistry&) = delete;

    // Gives the script this registry's context and files it under dir, replacing an earlier one.
    void Register(std::unique_ptr<ScriptBase> script, const TS50::TString& dir);
    // The script filed under exactly dir, or null.
    ScriptBase* Find(const TS50::TString& dir) const;

private:
    LevelHost* mHost;
    LevelLogic* mLogic;
    LevelImages* mImages;
    GameItems* mItems;
    std::map<TS50::TString, std::unique_ptr<ScriptBase>> mScripts;
};

}  // namespace Brassmoor
