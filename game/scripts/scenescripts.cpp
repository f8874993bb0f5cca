/*
 * Turns a scene folder into a new script object. A lookup walks a fixed table of folders and
 * makers, then the list of live scoped filings, and the last match supplies the maker; an empty
 * maker or no match gives null. The scoped list is shared by the whole program and holds bare
 * pointers: a scoped object adds itself when constructed and takes itself out when destroyed.
 */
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

// Gives every script class a maker of the same signature, so that its address fits the plain
// function pointer in SceneClass.
template <class Script>
std::unique_ptr<ScriptBase> Make() {
    return std::make_unique<Script>();
}

struct SceneClass {
    const char* dir;
    std::unique_ptr<ScriptBase> (*make)();
};

// The compiled scenes in creation order.
const SceneClass kSceneClasses[] = {
    {"levels/11", &Make<Script11>}, {"levels/31", &Make<Script31>}, {"levels/32", &Make<Script32>},
    {"levels/33", &Make<Script33>}, {"levels/34", &Make<Script34>}, {"levels/41", &Make<Script41>},
    {"levels/42", &Make<Script42>}, {"levels/43", &Make<Script43>}, {"levels/44", &Make<Script44>},
    {"levels/51", &Make<Script51>}, {"levels/52", &Make<Script52>}, {"levels/53", &Make<Script53>},
    {"levels/54", &Make<Script54>}, {"levels/61", &Make<Script61>}, {"levels/62", &Make<Script62>},
};

// The list is built on the first call, so a scoped filing constructed during another source file's
// static initialization still finds it ready.
std::vector<ScopedSceneScript*>& ScopedScripts() {
    static std::vector<ScopedSceneScript*> scripts;
    return scripts;
}

// The maker filed under a folder: the last filing wins, the table's first and then the scoped ones in their order.
ScopedSceneScript::Factory Find(const TString& dir) {
    ScopedSceneScript::Factory make;
    for (const SceneClass& scene : kSceneClasses) {
        if (dir == scene.dir) make = scene.make;
    }
    for (const ScopedSceneScript* scene : ScopedScripts()) {
        // An empty maker is copied too, so a scoped filing can cancel the table's class instead of
        // falling back to it.
        if (dir == scene->Dir()) make = scene->Maker();
    }
    return make;
}

}  // namespace

ScopedSceneScript::ScopedSceneScript(const TString& dir, Factory make) : mDir(dir), mMake(std::move(make)) {
    ScopedScripts().push_back(this);
}

ScopedSceneScript::~ScopedSceneScript() {
    auto& scripts = ScopedScripts();
    // Removal goes by address, so filings may end in any order, even two of the same folder.
    scripts.erase(std::remove(scripts.begin(), scripts.end(), this), scripts.end());
}

std::unique_ptr<ScriptBase> MakeSceneScript(const TString& dir) {
    const ScopedSceneScript::Factory make = Find(dir);
    if (!make) return nullptr;
    std::unique_ptr<ScriptBase> script = make();
    // Logs only a maker that returned null; a folder without a maker has already left silently
    // above.
    if (!script) DebugOut(TString::Format("SceneScripts: no script made for \"%s\"", dir));
    return script;
}

std::vector<TString> SceneScriptDirs() {
    std::vector<TString> dirs;
    const auto remember = [&dirs](const TString& dir) {
        if (std::find(dirs.begin(), dirs.end(), dir) == dirs.end()) dirs.push_back(dir);
    };
    for (const SceneClass& scene : kSceneClasses) remember(scene.dir);
    for (const ScopedSceneScript* scene : ScopedScripts()) remember(scene->Dir());
    return dirs;
}

}  // namespace Brassmoor
