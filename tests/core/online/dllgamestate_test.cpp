/*
 * Loads real shared-library modules as game-state handlers and checks how they take part in the
 * store. A loaded module is asked in turn with the other handlers and may take a write or answer a
 * read; a refused one logs its reason and behaves as if it were not there. The last test runs the
 * pass over the program folder, which the setting handlermodules switches on.
 */
#include "core/online/dllgamestate.h"

#include <gtest/gtest.h>

#include <string>

#include "core/base/settings.h"
#include "tests/core/image/imagetestsupport.h"

namespace TS50 {
namespace {

// The modules the build puts next to this test program (tests/CMakeLists.txt).
class DllGameStateTest : public imagetest::LoggedTest {
protected:
    void TearDown() override {
        // The folder test expects the setting to be off when it starts, so it is cleared after
        // each test.
        SetSetting("handlermodules", "");
        LoggedTest::TearDown();
    }
};

TEST_F(DllGameStateTest, ModuleSeesKeysAndTakesItsOwn) {
    TGameState store;
    // Made with new because the store takes it over and deletes it with its other handlers.
    auto* module = new TDllGameState();
    ASSERT_TRUE(module->Load("testhandler.vtmod.so"));
    store.AddHandler(module);
    struct Later : TGameStateHandler {
        // Notes the key and returns false, so it takes nothing itself; the comma operator does
        // both in one return.
        bool SetValue(const char* key, const char*) override { return seen += std::string(key) + ";", false; }
        std::string seen;
    }* later = new Later();
    store.AddHandler(later);

    store.SetState("score", "5");
    store.SetState("module:secret", "1");
    EXPECT_EQ(later->seen, "score;") << "a key the module takes never reaches the handlers after it";
    // The read passes through the module, which answers with the key it last took.
    EXPECT_EQ(std::string(store.GetState("module:lastkey").CStr()), "module:secret");
    store.SetState("pausenow", "1");
    EXPECT_TRUE(module->QueryPaused());
    EXPECT_FALSE(module->QueryMuteGame()) << "an absent function answers false";
    EXPECT_NE(Log().find("Game-state handler module testhandler.vtmod.so: loaded"), std::string::npos);
}

TEST_F(DllGameStateTest, RefusedModulesSayWhy) {
    struct Case {
        const char* name;
        const char* reason;
    };
    const Case cases[] = {
        {"testhandler.vtmod.so.bak", "not a plain file name ending in .vtmod.so"},
        {"testhandler.vtmod", "not a plain file name ending in .vtmod.so"},
        {"handlers/nested.vtmod.so", "not a plain file name ending in .vtmod.so"},
        {"../tests/testhandler.vtmod.so", "not a plain file name ending in .vtmod.so"},
        {"glimpsa.vtmod.so", "not a plain file name ending in .vtmod.so"},
        {"absent.vtmod.so", "missing from the program folder"},
        {"declining.vtmod.so", "its CreateHandler declined"},
        {"nodestroy.vtmod.so", "lacks CreateHandler or DestroyHandler"},
        {"otherversion.vtmod.so", "of another version"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDllGameState module;
        EXPECT_FALSE(module.Load(c.name));
        // After a failed load the object can still be called: it takes no write, and a read hands
        // back the current value it was given.
        EXPECT_FALSE(module.SetValue("module:x", "1"));
        EXPECT_STREQ(module.GetValue("module:lastkey", "kept"), "kept");
        EXPECT_NE(Log().find(std::string(c.name) + ": "), std::string::npos);
        EXPECT_NE(Log().find(c.reason), std::string::npos);
    }
}

TEST_F(DllGameStateTest, ModulePassLoadsOnlyWhenTheSettingAllowsIt) {
    TGameState store;
    // The return value counts the modules loaded; while the setting is off, the one found is still
    // named in the log.
    EXPECT_EQ(LoadGameStateHandlerModules(&store), 0);
    EXPECT_NE(Log().find("testhandler.vtmod.so: not loaded, the setting handlermodules is off"), std::string::npos);

    SetSetting("handlermodules", "1");
    // Only the working module of the program folder: copies under other names or in a sub-folder are passed over.
    EXPECT_EQ(LoadGameStateHandlerModules(&store), 1);
    // Shows that the loaded module was really added to the store and not just counted.
    store.SetState("module:probe", "1");
    EXPECT_EQ(std::string(store.GetState("module:lastkey").CStr()), "module:probe");
    EXPECT_EQ(Log().find("nested.vtmod.so"), std::string::npos);
    EXPECT_EQ(Log().find("glimpsa.vtmod.so"), std::string::npos);
    EXPECT_EQ(Log().find("testhandler.vtmod.so.bak"), std::string::npos);
}

}  // namespace
}  // namespace TS50
