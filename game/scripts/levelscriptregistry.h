#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "game/scripts/scriptbase.h"

namespace Brassmoor {

// The compiled scene scripts by scene folder ("levels/31"), made for one LevelLogic and sharing its context. It
// makes one script of every compiled scene class in the table order (levelscriptregistry.cpp) and owns them.
//
// A scene whose class is still a stand-in has its folder filed without a script: Find answers null, so the scene
// runs in Lua form, and the first such answer in the program logs that the class is not built. Scenes without an
// entry run in Lua form too. Main thread only.
class LevelScriptRegistry {
public:
    using Factory = std::function<std::unique_ptr<ScriptBase>()>;

    // Files a scene class for every registry made while it lives, after the table's classes and replacing one of
    // the same folder; a null factory files a stand-in. Lets tests drive a generated scene's compiled logic
    // through the logic and the game window that build it.
    class ScopedSceneScript {
    public:
        ScopedSceneScript(const TS50::TString& dir, const TS50::TString& className, Factory make);
        ~ScopedSceneScript();
        ScopedSceneScript(const ScopedSceneScript&) = delete;
        ScopedSceneScript& operator=(const ScopedSceneScript&) = delete;

    private:
        friend class LevelScriptRegistry;
        TS50::TString mDir;
        TS50::TString mClassName;
        Factory mMake;
        bool mReported = false;
    };

    LevelScriptRegistry(LevelHost* host, LevelLogic* logic, LevelImages* images, GameItems* items);
    LevelScriptRegistry(const LevelScriptRegistry&) = delete;
    LevelScriptRegistry& operator=(const LevelScriptRegistry&) = delete;

    // Gives the script this registry's context and files it under dir, deleting a script or stand-in filed there.
    void Register(std::unique_ptr<ScriptBase> script, const TS50::TString& dir);
    // The script filed under exactly dir, or null (also for a stand-in).
    ScriptBase* Find(const TS50::TString& dir) const;
    // Whether dir is filed with a stand-in for a class not yet built.
    bool IsStandIn(const TS50::TString& dir) const { return mStandIns.count(dir) != 0; }
    // The folders filed, scripts and stand-ins, in the order first filed.
    const std::vector<TS50::TString>& GetDirs() const { return mDirs; }

private:
    struct StandIn {
        TS50::TString className;
        bool* reported;  // shared by every registry: the class is reported once in the program
    };

    void File(const TS50::TString& dir, const TS50::TString& className, const Factory& make, bool* reported);
    void Remember(const TS50::TString& dir);

    LevelHost* mHost;
    LevelLogic* mLogic;
    LevelImages* mImages;
    GameItems* mItems;
    std::map<TS50::TString, std::unique_ptr<ScriptBase>> mScripts;
    std::map<TS50::TString, StandIn> mStandIns;
    std::vector<TS50::TString> mDirs;
};

}  // namespace Brassmoor
