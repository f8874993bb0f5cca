#include "game/scripts/scenescripts.h"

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

std::vector<ScopedSceneScript*>& ScopedScripts() {
    static std::vector<ScopedSceneScript*> scripts;
    return scripts;
}

// What is filed under a folder: the last filing wins, the table's first and then the scoped ones in their order.
struct Filing {
    const TString* className = nullptr;
    ScopedSceneScript::Factory make;
    bool* reported = nullptr;
};

bool Find(const TString& dir, Filing* filing) {
    bool found = false;
    TString className;
    for (SceneClass& scene : gSceneClasses) {
        if (dir != scene.dir) continue;
        filing->make = scene.make ? ScopedSceneScript::Factory(scene.make) : ScopedSceneScript::Factory();
        filing->reported = &scene.reported;
        filing->className = nullptr;
        found = true;
    }
    for (ScopedSceneScript* scene : ScopedScripts()) {
        if (dir != scene->Dir()) continue;
        filing->make = scene->Maker();
        filing->reported = scene->Reported();
        filing->className = &scene->ClassName();
        found = true;
    }
    return found;
}

TString ClassNameOf(const TString& dir, const Filing& filing) {
    if (filing.className) return *filing.className;
    for (const SceneClass& scene : gSceneClasses) {
        if (dir == scene.dir) return scene.className;
    }
    return TString();
}

}  // namespace

ScopedSceneScript::ScopedSceneScript(const TString& dir, const TString& className, Factory make)
    : mDir(dir), mClassName(className), mMake(std::move(make)) {
    ScopedScripts().push_back(this);
}

ScopedSceneScript::~ScopedSceneScript() {
    auto& scripts = ScopedScripts();
    scripts.erase(std::remove(scripts.begin(), scripts.end(), this), scripts.end());
}

std::unique_ptr<ScriptBase> MakeSceneScript(const TString& dir) {
    Filing filing;
    if (!Find(dir, &filing)) return nullptr;
    if (filing.make) {
        std::unique_ptr<ScriptBase> script = filing.make();
        if (!script) DebugOut(TString::Format("SceneScripts: no script made for \"%s\"", dir));
        return script;
    }
    if (!*filing.reported) {
        *filing.reported = true;
        DebugOut(
            TString::Format("SceneScripts: %s is not built; \"%s\" runs in Lua form", ClassNameOf(dir, filing), dir));
    }
    return nullptr;
}

bool IsSceneScriptStandIn(const TString& dir) {
    Filing filing;
    return Find(dir, &filing) && !filing.make;
}

std::vector<TString> SceneScriptDirs() {
    std::vector<TString> dirs;
    const auto remember = [&dirs](const TString& dir) {
        if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
    };
    for (const SceneClass& scene : gSceneClasses) remember(scene.dir);
    for (const ScopedSceneScript* scene : ScopedScripts()) remember(scene->Dir());
    return dirs;
}

}  // namespace Brassmoor
