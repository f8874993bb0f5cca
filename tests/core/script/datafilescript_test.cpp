/*
 * Runs small Lua files from memory through a TDataFileScript and checks its limits on instructions
 * and memory. Each script reports through the bound function note, which appends to one shared
 * list, so the length of that list tells how far a run got. A run that is stopped must be logged
 * and must leave the state able to run the next file.
 */
#include "core/script/datafilescript.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/file/filenames.h"
#include "core/script/luabind.h"
#include "tests/core/file/filetestsupport.h"

namespace {

using TS50::TDataFileScript;
using TS50::TString;

const char kCount[] = "for i = 1, 1000 do note(i) end";
const char kSpin[] = "note(-1) while true do end";
// The string doubles on each pass, so about twenty passes take it beyond 1 MB; memory runs out
// long before a large instruction count is reached.
const char kGrow[] = "note(-1) local s = 'xx' while true do s = s .. s end";

// Shared by the whole file because Note is bound as a plain function with no object behind it; it
// is cleared before each run.
std::vector<double> gNotes;
void Note(double value) { gNotes.push_back(value); }

// Data files in memory and a script that binds note (value) to collect what they say.
class DataFileScriptTest : public file_test::FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        // std::pair deduces its types by value, so the arrays of different lengths all decay to
        // const char* and the list has a single element type.
        for (const auto& [name, text] : {std::pair{"data/count.lua", kCount}, std::pair{"data/spin.lua", kSpin},
                                         std::pair{"data/grow.lua", kGrow}}) {
            TS50::RegisterMemoryFile(name, text, static_cast<std::uint32_t>(std::strlen(text)));
        }
        gNotes.clear();
    }

    static std::size_t Run(TDataFileScript& script, const char* name, bool finishes) {
        gNotes.clear();
        EXPECT_EQ(script.RunFile(name), finishes) << name;
        return gNotes.size();
    }
};

TEST_F(DataFileScriptTest, TheStateHoldsOnlyTheBoundFunctions) {
    TDataFileScript script;
    TS50::TLuaBindings bindings;
    bindings.Bind(script, "note", &Note);
    lua_State* L = script.GetOwnLuaState();
    std::vector<std::string> globals;
    // lua_next takes the previous key from the stack and pushes the next key and value. Popping
    // only the value leaves the key for the next step; nil starts the walk.
    lua_pushnil(L);
    while (lua_next(L, LUA_GLOBALSINDEX) != 0) {
        globals.emplace_back(lua_tostring(L, -2));
        lua_pop(L, 1);
    }
    EXPECT_EQ(globals, std::vector<std::string>{"note"});
}

TEST_F(DataFileScriptTest, EachFileRunsOnAFreshInstructionBudget) {
    TDataFileScript script(50000);
    TS50::TLuaBindings bindings;
    bindings.Bind(script, "note", &Note);
    EXPECT_EQ(Run(script, "data/count.lua", true), 1000u);
    // The one note comes from before the endless loop, which proves that the file started and was
    // then stopped.
    EXPECT_EQ(Run(script, "data/spin.lua", false), 1u);
    EXPECT_TRUE(file_test::LogContains(
        "TDataFileScript: data/spin.lua ran past its budget of 50000 Lua instructions; it was stopped"));
    // The stop's one line: no "Lua error" line besides.
    EXPECT_FALSE(file_test::LogContains("Lua error: the run was stopped"));
    // The stopped run used up its whole budget, so these complete only if the count starts again
    // for each file.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Run(script, "data/count.lua", true), 1000u) << i;
    EXPECT_FALSE(script.RunFile("data/none.lua"));
}

TEST_F(DataFileScriptTest, MemoryPastTheBudgetIsRefusedAndTheStateGoesOn) {
    TDataFileScript script(TDataFileScript::kInstructionBudget, std::size_t{1} << 20);
    TS50::TLuaBindings bindings;
    bindings.Bind(script, "note", &Note);
    EXPECT_EQ(Run(script, "data/grow.lua", false), 1u);
    EXPECT_TRUE(file_test::LogContains(
        "TDataFileScript: data/grow.lua needed more than its budget of 1024 KB of Lua memory; it was stopped"));
    EXPECT_EQ(Run(script, "data/count.lua", true), 1000u);
    // LUA_GCCOUNT answers in KB, so 1024 is the same limit as the 1 << 20 bytes given above.
    EXPECT_LT(lua_gc(script.GetOwnLuaState(), LUA_GCCOUNT, 0), 1024);
}

}  // namespace
