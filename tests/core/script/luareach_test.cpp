#include "tests/core/script/luareach.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

#include "core/particle/luaparticlesystem.h"
#include "core/script/datafilescript.h"
#include "core/script/script.h"
#include "core/window/message.h"
#include "core/window/windowscript.h"
#include "tests/core/script/scripttestsupport.h"

namespace luareach_test {
namespace {

using LuaReachTest = script_test::ScriptTest;

// Each kind of state the engine makes reaches what its list allows and nothing else.
TEST_F(LuaReachTest, EachKindOfStateReachesWhatItsListAllowsAndNothingElse) {
    using namespace TS50;
    const std::string jit = IsNoJitSet() ? "" : script_test::kJitReach;
    const struct {
        const char* kind;
        std::function<std::set<std::string>()> walk;
        std::string allowed;
    } states[] = {
        {"a script", [] { return script_test::ReachablePaths(TScript().GetOwnLuaState()); },
         script_test::kScriptStateReach},
        {"a script without budgets",
         [] { return script_test::ReachablePaths(TScript(TScript::kUnbudgeted).GetOwnLuaState()); },
         std::string(script_test::kScriptStateReach) + " " + jit},
        {"a data file", [] { return script_test::ReachablePaths(TDataFileScript().GetOwnLuaState()); }, "_G"},
        {"an effect",
         [] {
             TLuaParticleSystem system;
             return script_test::ReachablePaths(system.GetScript()->GetOwnLuaState());
         },
         std::string(script_test::kScriptStateReach) + " " + script_test::kParticleStateReach},
        // A message handed to a script keeps its metatable to itself.
        {"the window script",
         [] {
             TWindowScript script;
             return script_test::ReachablePaths(script.GetOwnLuaState(), [](lua_State* L) {
                 PushMessage(L, TMessage::CreateEmpty());
                 return std::vector<std::string>{"message"};
             });
         },
         std::string(script_test::kScriptStateReach) + " " + script_test::kWindowScriptReach},
    };
    for (const auto& state : states) {
        EXPECT_EQ(script_test::ReachDifference(state.walk(), state.allowed), "") << state.kind;
    }
}

// The walk reports what an engine change would add: a native function among the globals, one in a library table,
// and one behind the metatable of a value the engine hands out.
TEST_F(LuaReachTest, ANativeFunctionAddedToAStateIsReported) {
    const lua_CFunction peek = [](lua_State*) { return 0; };
    lua_State* s = L();
    lua_pushcfunction(s, peek);
    lua_setglobal(s, "Peek");
    lua_getglobal(s, "string");
    lua_pushcfunction(s, peek);
    lua_setfield(s, -2, "peek");
    lua_pop(s, 1);
    const std::set<std::string> reached = script_test::ReachablePaths(s, [peek](lua_State* state) {
        lua_newuserdata(state, 4);
        lua_newtable(state);
        lua_pushcfunction(state, peek);
        lua_setfield(state, -2, "__index");
        lua_setmetatable(state, -2);
        return std::vector<std::string>{"handle"};
    });
    EXPECT_EQ(script_test::ReachDifference(reached, script_test::kScriptStateReach),
              "Peek\nhandle:metatable\nhandle:metatable.__index\nstring.peek\n");
}

}  // namespace
}  // namespace luareach_test
