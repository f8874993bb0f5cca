/*
 * Checks the table that turns a scene's folder into a new script object: which folders it lists,
 * how exactly the text must match, and how a ScopedSceneScript changes the answer for as long as
 * it lives. MakeSceneScript's result is sorted by dynamic_cast into null, the test's
 * RecordingScript, or a compiled scene class. The factories filed here capture the fixture, whose
 * hooks_ and calls_ the scripts they make hold by reference.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/game/scripts/scenescripttest.h"

namespace game_test {
namespace {

using Brassmoor::MakeSceneScript;
using Brassmoor::ScopedSceneScript;
using Brassmoor::ScriptBase;

class SceneScriptsTest : public SceneScriptTest {
protected:
    std::unique_ptr<ScriptBase> Script() { return std::make_unique<RecordingScript>(hooks_, calls_); }
    // Null and a RecordingScript both give false, so a filed test class can't pass for the scene's
    // own.
    static bool Compiled(const std::unique_ptr<ScriptBase>& script) {
        return script && !dynamic_cast<RecordingScript*>(script.get());
    }
};

TEST_F(SceneScriptsTest, FifteenCompiledScenesAreFiledInOrderEachMadeAnewWithoutContext) {
    const std::vector<TS50::TString> scenes = {"levels/11", "levels/31", "levels/32", "levels/33", "levels/34",
                                               "levels/41", "levels/42", "levels/43", "levels/44", "levels/51",
                                               "levels/52", "levels/53", "levels/54", "levels/61", "levels/62"};
    EXPECT_EQ(Brassmoor::SceneScriptDirs(), scenes);
    for (const TS50::TString& dir : scenes) {
        SCOPED_TRACE(dir.CStr());
        const auto script = MakeSceneScript(dir);
        ASSERT_TRUE(Compiled(script));
        // The first script is still alive here, so a second object can't reuse its address.
        EXPECT_NE(MakeSceneScript(dir).get(), script.get());
        EXPECT_EQ(script->logic, nullptr);
        EXPECT_EQ(script->host, nullptr);
    }
}

TEST_F(SceneScriptsTest, LookupIsByTheExactFolderText) {
    for (const char* other : {"levels/31/", "levels/031", "Levels/31", "levels/3", "levels\\31", "31", "", "levels/12"})
        EXPECT_EQ(MakeSceneScript(other).get(), nullptr) << other;
    // The exact text finds a script, so the nulls above come from the spelling or an unlisted
    // folder.
    EXPECT_TRUE(Compiled(MakeSceneScript("levels/31")));
}

// The game window hands the scene's logic what the table makes, and the logic gives it its context.
TEST_F(SceneScriptsTest, TheLogicGivesTheScriptItIsHandedItsContext) {
    const ScopedSceneScript filed("levels/t1", [this] { return Script(); });
    auto script = MakeSceneScript("levels/t1");
    // The move below empties script, so the object is watched through this raw pointer while logic
    // lives.
    ScriptBase* made = script.get();
    ASSERT_NE(dynamic_cast<RecordingScript*>(made), nullptr);
    Build("");
    Brassmoor::LevelLogic logic(dir_.c_str(), *images_, &host_, items_.get(), *prefs_, std::move(script));
    EXPECT_EQ(made->logic, &logic);
    EXPECT_EQ(made->images, images_.get());
    EXPECT_EQ(made->items, items_.get());
    EXPECT_EQ(made->host, &host_);
}

TEST_F(SceneScriptsTest, AFiledClassReplacesACompiledSceneWhileItLivesAndAFactoryWithoutScriptLeavesLua) {
    ASSERT_TRUE(Compiled(MakeSceneScript("levels/61")));
    {
        const ScopedSceneScript filed("levels/61", [this] { return Script(); });
        EXPECT_NE(dynamic_cast<RecordingScript*>(MakeSceneScript("levels/61").get()), nullptr);
        // Filing over a listed folder replaces its entry, so the count stays 15.
        EXPECT_EQ(Brassmoor::SceneScriptDirs().size(), 15u);
        {
            // The innermost filing wins: a null factory hides both the RecordingScript and the
            // compiled class.
            const ScopedSceneScript lua("levels/61", nullptr);
            EXPECT_EQ(MakeSceneScript("levels/61").get(), nullptr);
        }
        const ScopedSceneScript none("levels/t2", [] { return std::unique_ptr<ScriptBase>(); });
        EXPECT_EQ(MakeSceneScript("levels/t2").get(), nullptr);
        EXPECT_TRUE(LogHas("no script made for \"levels/t2\""));
        // The 15 compiled folders plus levels/t2, which is listed even though its factory returns
        // null.
        EXPECT_EQ(Brassmoor::SceneScriptDirs().size(), 16u);
    }
    EXPECT_TRUE(Compiled(MakeSceneScript("levels/61")));
}

}  // namespace
}  // namespace game_test
