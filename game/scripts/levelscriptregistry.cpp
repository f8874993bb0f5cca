#include "game/scripts/levelscriptregistry.h"

#include <algorithm>

#include "core/base/debuglog.h"
#include "game/scripts/script11.h"
#include "game/scripts/script31.h"
#include "game/scripts/script32.h"
#include "game/scripts/script33.h"
#include "game/scripts/script34.h"
#include "game/scripts/script41.h"
#include "game/scripts/script42.h"
#include "game/scripts/script43.h"
#include "game/scripts/script44.h"
#include "game/scripts/script51.h"
#include "game/scripts/script52.h"
#include "game/scripts/script53.h"
#include "game/scripts/script54.h"
#include "game/scripts/script61.h"
#include "game/scripts/script62.h"

namespace Brassmoor {

using TS50::DebugOut;
using TS50::TString;

namespace {

// Gives every script class the same plain function type, which the make pointer of the table
// needs.
template <class Script>
std::unique_ptr<ScriptBase> Make() {
    return std::make_unique<Script>();
}

struct SceneClass {
    const char* dir;
    const char* className;
    std::unique_ptr<ScriptBase> (*make)();  // null while the class is a stand-in
    bool reported;
};

// The compiled scenes in creation order. A chapter's class takes its stand-in's place here by naming its maker,
// e.g. {"levels/31", "Script31", &Make<Script31>, false}.
SceneClass gSceneClasses[] = {
    {"levels/11", "Script11", &Make<Script11>, false}, {"levels/31", "Script31", &Make<Script31>, false},
    {"levels/32", "Script32", &Make<Script32>, false}, {"levels/33", "Script33", &Make<Script33>, false},
    {"levels/34", "Script34", &Make<Script34>, false}, {"levels/41", "Script41", &Make<Script41>, false},
    {"levels/42", "Script42", &Make<Script42>, false}, {"levels/43", "Script43", &Make<Script43>, false},
    {"levels/44", "Script44", &Make<Script44>, false}, {"levels/51", "Script51", &Make<Script51>, false},
    {"levels/52", "Script52", &Make<Script52>, false}, {"levels/53", "Script53", &Make<Script53>, false},
    {"levels/54", "Script54", &Make<Script54>, false}, {"levels/61", "Script61", &Make<Script61>, false},
    {"levels/62", "Script62", &Make<Script62>, false},
};

std::vector<LevelScriptRegistry::ScopedSceneScript*>& ScopedScripts() {
    // Created on first use, so an entry can be added even during static initialization.
    static std::vector<LevelScriptRegistry::ScopedSceneScript*> scripts;
    return scripts;
}

}  // namespace

LevelScriptRegistry::ScopedSceneScript::ScopedSceneScript(const TString& dir, const TString& className, Factory make)
    : mDir(dir), mClassName(className), mMake(std::move(make)) {
    // Stores the address of this object, so it must stay in place until its destructor takes it
    // off the list. Registries that already exist do not notice the new entry.
    ScopedScripts().push_back(this);
}

LevelScriptRegistry::ScopedSceneScript::~ScopedSceneScript() {
    auto& scripts = ScopedScripts();
    scripts.erase(std::remove(scripts.begin(), scripts.end(), this), scripts.end());
}

LevelScriptRegistry::LevelScriptRegistry(LevelHost* host, LevelLogic* logic, LevelImages* images, GameItems* items)
    : mHost(host), mLogic(logic), mImages(images), mItems(items) {
    for (SceneClass& scene : gSceneClasses) {
        File(scene.dir, scene.className, scene.make ? Factory(scene.make) : Factory(), &scene.reported);
    }
    for (ScopedSceneScript* scene : ScopedScripts())
        File(scene->mDir, scene->mClassName, scene->mMake, &scene->mReported);
}

void LevelScriptRegistry::File(const TString& dir, const TString& className, const Factory& make, bool* reported) {
    if (make) {
        Register(make(), dir);
        return;
    }
    mScripts.erase(dir);
    Remember(dir);
    mStandIns[dir] = StandIn{className, reported};
}

void LevelScriptRegistry::Remember(const TString& dir) {
    // A directory filed twice keeps its first place, so replacing a script does not change the
    // order of mDirs.
    if (std::find(mDirs.begin(), mDirs.end(), dir) == mDirs.end()) mDirs.push_back(dir);
}

void LevelScriptRegistry::Register(std::unique_ptr<ScriptBase> script, const TString& dir) {
    if (!script) {
        DebugOut(TString::Format("LevelScriptRegistry: no script made for \"%s\"", dir));
        return;
    }
    // The links are set before the script can be found, so Find never returns one without them.
    script->logic = mLogic;
    script->images = mImages;
    script->items = mItems;
    script->host = mHost;
    mStandIns.erase(dir);
    Remember(dir);
    mScripts[dir] = std::move(script);
}

ScriptBase* LevelScriptRegistry::Find(const TString& dir) const {
    const auto found = mScripts.find(dir);
    if (found != mScripts.end()) return found->second.get();
    const auto standIn = mStandIns.find(dir);
    if (standIn != mStandIns.end() && !*standIn->second.reported) {
        *standIn->second.reported = true;
        DebugOut(TString::Format("LevelScriptRegistry: %s is not built; \"%s\" runs in Lua form",
                                 standIn->second.className, dir));
    }
    return nullptr;
}

}  // namespace Brassmoor
