/*
 * Checks the registry that files one compiled script under each scene folder and tells which
 * scenes are left to Lua. A registry passes its host, logic, images and items on to the scripts it
 * files, and owns those scripts. Scripts come from the built-in list, from Register on a single
 * registry, or from a ScopedSceneScript, which affects the registries made while it lives. Each
 * test calls Build before Registry(), which hands over the pointers held at that moment.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/game/scripts/scenescripttest.h"

namespace game_test {
namespace {

using Brassmoor::LevelScriptRegistry;
using Brassmoor::ScriptBase;

class LevelScriptRegistryTest : public SceneScriptTest {
protected:
    // The registry gets plain pointers to the fixture's objects; each test's registries are
    // locals, so they go before the fixture does.
    std::unique_ptr<LevelScriptRegistry> Registry() {
        return std::make_unique<LevelScriptRegistry>(&host_, logic_.get(), images_.get(), items_.get());
    }
    std::unique_ptr<ScriptBase> Script() { return std::make_unique<RecordingScript>(hooks_, calls_); }
};

TEST_F(LevelScriptRegistryTest, FifteenCompiledScenesAreFiledInOrderAndStandInsLeaveTheSceneToLua) {
    const std::vector<TS50::TString> scenes = {"levels/11", "levels/31", "levels/32", "levels/33", "levels/34",
                                               "levels/41", "levels/42", "levels/43", "levels/44", "levels/51",
                                               "levels/52", "levels/53", "levels/54", "levels/61", "levels/62"};
    Build("");
    const auto registry = Registry();
    EXPECT_EQ(registry->GetDirs(), scenes);
    for (const TS50::TString& dir : scenes) {
        SCOPED_TRACE(dir.CStr());
        ScriptBase* script = registry->Find(dir);
        EXPECT_EQ(script == nullptr, registry->IsStandIn(dir));
        if (!script) continue;
        EXPECT_EQ(script->logic, logic_.get());
        EXPECT_EQ(script->images, images_.get());
        EXPECT_EQ(script->items, items_.get());
        EXPECT_EQ(script->host, &host_);
    }
}

TEST_F(LevelScriptRegistryTest, LookupIsByTheExactFolderTextAndAnUnknownOneDisturbsNothing) {
    Build("");
    auto registry = Registry();
    // The plain pointer is kept for the comparison below, while the unique_ptr made from it hands
    // ownership to the registry.
    ScriptBase* filed = Script().release();
    registry->Register(std::unique_ptr<ScriptBase>(filed), "levels/31");
    for (const char* other : {"levels/31/", "levels/031", "Levels/31", "levels/3", "levels\\31", "31", "", "levels/12"})
        EXPECT_EQ(registry->Find(other), nullptr) << other;
    EXPECT_EQ(registry->Find("levels/31"), filed);
    // Still 15: "levels/31" replaced an entry, and the failed lookups added none.
    EXPECT_EQ(registry->GetDirs().size(), 15u);
}

TEST_F(LevelScriptRegistryTest, ALaterRegistrationReplacesAndFreesTheEarlierAndTheRegistryFreesTheRest) {
    Build("");
    // Taken before any script is made, so the counts below are relative to it.
    const int before = RecordingScript::sAlive;
    auto registry = Registry();
    ScriptBase* first = Script().release();
    registry->Register(std::unique_ptr<ScriptBase>(first), "levels/t1");
    registry->Register(Script(), "levels/t2");
    EXPECT_EQ(RecordingScript::sAlive, before + 2);

    ScriptBase* second = Script().release();
    registry->Register(std::unique_ptr<ScriptBase>(second), "levels/t1");
    // The second script made it three for a moment; replacing the first freed that one, so first
    // must not be used from here on.
    EXPECT_EQ(RecordingScript::sAlive, before + 2);
    EXPECT_EQ(registry->Find("levels/t1"), second);
    EXPECT_EQ(second->logic, logic_.get());
    EXPECT_EQ(second->host, &host_);

    registry->Register(Script(), "levels/11");
    EXPECT_NE(registry->Find("levels/11"), nullptr);
    EXPECT_FALSE(registry->IsStandIn("levels/11"));

    // A null script is logged and leaves the earlier one in place.
    registry->Register(nullptr, "levels/t2");
    EXPECT_NE(registry->Find("levels/t2"), nullptr);
    EXPECT_TRUE(LogHas("no script made for \"levels/t2\""));

    // The 15 scenes plus "levels/t1" and "levels/t2"; the one registered for "levels/11" took over
    // an existing entry.
    EXPECT_EQ(registry->GetDirs().size(), 17u);
    registry.reset();
    EXPECT_EQ(RecordingScript::sAlive, before);
}

TEST_F(LevelScriptRegistryTest, AFiledClassReachesEveryRegistryWhileItLivesAndReplacesACompiledScene) {
    Build("");
    const auto compiled = [](ScriptBase* script) { return script && !dynamic_cast<RecordingScript*>(script); };
    // The temporary registry lives until the whole expression is done, so its script can still be
    // examined here.
    ASSERT_TRUE(compiled(Registry()->Find("levels/61")));
    {
        // The maker runs for each registry, so a and b hold scripts of their own. Both are
        // declared after filed and therefore go before it.
        const LevelScriptRegistry::ScopedSceneScript filed("levels/61", "Script61", [this] { return Script(); });
        const auto a = Registry();
        const auto b = Registry();
        EXPECT_NE(dynamic_cast<RecordingScript*>(a->Find("levels/61")), nullptr);
        EXPECT_NE(dynamic_cast<RecordingScript*>(b->Find("levels/61")), nullptr);
        EXPECT_NE(a->Find("levels/61"), b->Find("levels/61"));
        EXPECT_EQ(a->GetDirs().size(), 15u);
        {
            const LevelScriptRegistry::ScopedSceneScript standIn("levels/61", "Script61", nullptr);
            EXPECT_TRUE(Registry()->IsStandIn("levels/61"));
            EXPECT_EQ(Registry()->Find("levels/61"), nullptr);
        }
    }
    const auto after = Registry();
    EXPECT_TRUE(compiled(after->Find("levels/61")));
    EXPECT_FALSE(after->IsStandIn("levels/61"));
}

TEST_F(LevelScriptRegistryTest, AStandInIsReportedNotBuiltOnceInTheProgram) {
    Build("");
    // The folder is one that no other test here uses, as the report comes once in the program and
    // an earlier lookup would have used it up.
    const LevelScriptRegistry::ScopedSceneScript filed("levels/x9", "ScriptX9", nullptr);
    const std::string line = "ScriptX9 is not built; \"levels/x9\" runs in Lua form";
    const auto a = Registry();
    EXPECT_TRUE(a->IsStandIn("levels/x9"));
    // Making the registry reports nothing; the line is due at the first Find.
    EXPECT_FALSE(LogHas(line));
    EXPECT_EQ(a->Find("levels/x9"), nullptr);
    EXPECT_EQ(a->Find("levels/x9"), nullptr);
    EXPECT_EQ(Registry()->Find("levels/x9"), nullptr);
    const std::string log = LogText();
    const auto at = log.find(line);
    ASSERT_NE(at, std::string::npos);
    // Searching on from just past the first match shows that three lookups in two registries wrote
    // the line once.
    EXPECT_EQ(log.find(line, at + 1), std::string::npos);
}

}  // namespace
}  // namespace game_test
