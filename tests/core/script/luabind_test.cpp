/*
 * Binds C++ functions into a Lua state and checks what crosses the border in each direction:
 * converted arguments, converted results, and handles that keep Lua tables and functions alive.
 * Calls go from a Lua snippet through a TLuaBindings closure to a C++ object, whose fields or
 * returned values are then compared. The later tests cover lifetimes: bindings, their objects, the
 * script and the handles are destroyed in different orders, and a Lua copy of a removed function
 * must raise an error.
 */
#include "core/script/luabind.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <stdexcept>

#include "core/script/scriptrandom.h"
#include "core/window/message.h"
#include "tests/core/script/scripttestsupport.h"

namespace luabind_test {

using script_test::ScriptTest;
using namespace TS50;

// One member per signature kind; each records what it received.
class Target {
public:
    void None() { ++calls; }
    void Str(TString s) { text = s.CStr(); }
    void StrStr(TString a, const TString& b) { text = std::string(a.CStr()) + "|" + b.CStr(); }
    // With an argument that is not a table, the handle answers an empty string for "k", so
    // TableStr(3, '?') leaves just "?".
    void TableStr(TLuaTable* t, TString s) { text = std::string(t->GetString("k").CStr()) + s.CStr(); }
    // Reads a different index from each table, so swapped arguments would show: {10} and {1, 5}
    // give 10 + 5 = 15.
    void TableTable(TLuaTable* a, TLuaTable* b) { number = a->GetNumberAt(1) + b->GetNumberAt(2); }
    void StrStrFloat(TString, TString, float f) { real = f; }
    void StrIntInt(TString, int x, int y) { ints = {x, y}; }
    void Int(int x) { ints = {x, 0}; }
    void StrBool(TString, bool b) { flag = b; }
    // Above the largest 32-bit int, 2147483647, so a result passed through int would reach Lua
    // negative.
    unsigned GetUnsigned() { return 4000000000u; }
    int GetInt() { return -7; }
    float GetFloat() { return 0.25f; }
    bool GetBool() { return true; }
    bool StrToBool(TString s) { return s == "yes"; }
    TString Echo(TString s) const { return s; }
    TString Six(TString a, TString b, TString c, TString d, TString e, TString f) { return a + b + c + d + e + f; }
    TMessage* MakeMessage() { return new TMessage(TMessage::kCloseWindow, "dialog"); }
    // A function that takes the lua_State works on the stack itself and returns how many results
    // it pushed. The argument count is read before anything is pushed, so Raw(1, 2, 3) answers 3
    // and "raw".
    int Raw(lua_State* L) {
        lua_pushnumber(L, lua_gettop(L));
        lua_pushstring(L, "raw");
        return 2;
    }

    int calls = 0;
    std::string text;
    double number = 0;
    float real = 0;
    std::pair<int, int> ints;
    bool flag = false;
};

TString Join(int n, TString s) { return TString::Format("%d%s", n, s); }
int RawCount(lua_State* L) {
    lua_pushnumber(L, lua_gettop(L));
    return 1;
}

class BindingTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        TScript& s = *script_;
        bindings_.Bind(s, "None", &target_, &Target::None);
        bindings_.Bind(s, "Str", &target_, &Target::Str);
        bindings_.Bind(s, "StrStr", &target_, &Target::StrStr);
        bindings_.Bind(s, "TableStr", &target_, &Target::TableStr);
        bindings_.Bind(s, "TableTable", &target_, &Target::TableTable);
        bindings_.Bind(s, "StrStrFloat", &target_, &Target::StrStrFloat);
        bindings_.Bind(s, "StrIntInt", &target_, &Target::StrIntInt);
        bindings_.Bind(s, "Int", &target_, &Target::Int);
        bindings_.Bind(s, "StrBool", &target_, &Target::StrBool);
        bindings_.Bind(s, "GetUnsigned", &target_, &Target::GetUnsigned);
        bindings_.Bind(s, "GetInt", &target_, &Target::GetInt);
        bindings_.Bind(s, "GetFloat", &target_, &Target::GetFloat);
        bindings_.Bind(s, "GetBool", &target_, &Target::GetBool);
        bindings_.Bind(s, "StrToBool", &target_, &Target::StrToBool);
        bindings_.Bind(s, "Echo", &target_, &Target::Echo);
        bindings_.Bind(s, "Six", &target_, &Target::Six);
        bindings_.Bind(s, "MakeMessage", &target_, &Target::MakeMessage);
        bindings_.Bind(s, "Raw", &target_, &Target::Raw);
        bindings_.Bind(s, "Join", &Join);
        bindings_.Bind(s, "RawCount", &RawCount);
    }
    // Unbinds before the base class cleans up, so that from then on no global reaches target_.
    void TearDown() override {
        bindings_.Unbind();
        ScriptTest::TearDown();
    }

    // Declared before bindings_ and so destroyed after it: the closures hold a pointer to this
    // object.
    Target target_;
    TLuaBindings bindings_;
};

TEST_F(BindingTest, ArgumentConversions) {
    Run("None()");
    EXPECT_EQ(target_.calls, 1);

    // Numbers become their Lua text; a missing argument or another type becomes an empty string,
    // and surplus arguments are dropped.
    const struct {
        const char* call;
        const char* text;
    } strings[] = {
        {"Str('plain')", "plain"},
        {"Str(12)", "12"},
        {"Str(1.5)", "1.5"},
        {"Str()", ""},
        {"Str(true)", ""},
        {"Str({})", ""},
        {"StrStr('a')", "a|"},
        {"StrStr('a', 'b', 'extra')", "a|b"},
        {"TableStr({k = 'v'}, '!')", "v!"},
        {"TableStr(3, '?')", "?"},
    };
    for (const auto& c : strings) {
        Run(c.call);
        EXPECT_EQ(target_.text, c.text) << c.call;
    }

    // Fractions are cut toward zero, numeric strings count as numbers, and values outside int stop
    // at its limits. NaN (0/0), nil and text that is no number become 0.
    const struct {
        const char* call;
        int x, y;
    } ints[] = {
        {"StrIntInt('w', 2.9, -2.9)", 2, -2},
        {"StrIntInt('w', '7', nil)", 7, 0},
        {"StrIntInt('w', 1e20, -1e20)", std::numeric_limits<int>::max(), std::numeric_limits<int>::min()},
        {"StrIntInt('w', 0/0, 'x')", 0, 0},
        {"Int(-5)", -5, 0},
    };
    for (const auto& c : ints) {
        Run(c.call);
        EXPECT_EQ(target_.ints, std::make_pair(c.x, c.y)) << c.call;
    }

    Run("StrStrFloat('a', 'b', 0.5)");
    EXPECT_FLOAT_EQ(target_.real, 0.5f);
    // Unlike the int case this is not held at the largest float, about 3.4e38; it turns into
    // infinity.
    Run("StrStrFloat('a', 'b', 1e300)");
    EXPECT_EQ(target_.real, std::numeric_limits<float>::infinity());

    // Follows Lua's own truth rule: only false and nil, which includes a missing argument, are
    // false, so 0 and 'no' are true.
    const struct {
        const char* call;
        bool flag;
    } bools[] = {{"StrBool('x', true)", true}, {"StrBool('x', 0)", true},    {"StrBool('x', false)", false},
                 {"StrBool('x', nil)", false}, {"StrBool('x', 'no')", true}, {"StrBool('x')", false}};
    for (const auto& c : bools) {
        Run(c.call);
        EXPECT_EQ(target_.flag, c.flag) << c.call;
    }

    Run("TableTable({10}, {1, 5})");
    EXPECT_EQ(target_.number, 15);
}

TEST_F(BindingTest, ResultConversions) {
    // select('#', ...) counts results, which tells a void function (0) from one that returns nil
    // (1). The extra parentheses around Raw cut its two results down to the first.
    const struct {
        const char* expression;
        const char* value;
    } cases[] = {
        {"GetUnsigned()", "4000000000"},
        {"GetInt()", "-7"},
        {"GetFloat()", "0.25"},
        {"GetBool()", "true"},
        {"StrToBool('yes')", "true"},
        {"StrToBool()", "false"},
        {"Echo(5)", "5"},
        {"Six('a', 'b', 'c', 'd', 'e', 'f')", "abcdef"},
        {"Six('a')", "a"},
        {"Join(3.7, 'x')", "3x"},
        {"select('#', None())", "0"},
        {"MakeMessage().type .. MakeMessage().name", "1dialog"},
        {"select('#', Raw(1, 2, 3))", "2"},
        {"(Raw(1, 2, 3))", "3"},
        {"RawCount(nil, nil)", "2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.value) << c.expression;
}

TEST_F(BindingTest, TableArgumentLivesUntilTheNextEntry) {
    // A nested entry (a bound function running Lua) must not delete the handle of the outer call.
    struct Nested {
        TScript* script;
        double seen = 0;
        void Run(TLuaTable* t) {
            // Enters Lua again while t is still in use; the read after it fails if that nested run
            // released the outer call's handle.
            script->DoLuaString("local x = 1");
            seen = t->GetNumber("n");
        }
    } nested{script_.get()};
    TLuaBindings local;
    local.Bind(*script_, "Nested", &nested, &Nested::Run);
    Run("Nested({n = 9})");
    EXPECT_EQ(nested.seen, 9);

    struct Keeper {
        TLuaTable* kept = nullptr;
        void Keep(TLuaTable* t) { kept = t; }
    } keeper;
    local.Bind(*script_, "Keep", &keeper, &Keeper::Keep);
    Run("Keep({n = 4})");
    // The call has returned, yet the handle must still be readable, since no other bound function
    // has been entered since.
    ASSERT_TRUE(keeper.kept);
    EXPECT_EQ(keeper.kept->GetNumber("n"), 4);
}

TEST_F(ScriptTest, DestroyedBindingsLeaveNoCallableGlobal) {
    struct Counter {
        int n = 0;
        void Add() { ++n; }
    };
    auto counter = std::make_unique<Counter>();
    auto bindings = std::make_unique<TLuaBindings>();
    bindings->Bind(*script_, "Add", counter.get(), &Counter::Add);
    bindings->Bind(*script_, "Replaced", counter.get(), &Counter::Add);
    // Sets up the three cases checked below: a global still holding the bound function, a second
    // reference to it, and a global the script has overwritten.
    Run("Add(); kept = Add; Replaced = function() return 'mine' end");
    EXPECT_EQ(counter->n, 1);

    // The bindings go before the object they point to; after this the closure kept by the script
    // must no longer use that pointer.
    bindings.reset();
    counter.reset();
    EXPECT_EQ(Eval("Add"), "nil");
    // A script's own global of the same name is left alone.
    EXPECT_EQ(Eval("Replaced()"), "mine");
    // A copy kept by the script raises a Lua error instead of reaching the deleted object.
    EXPECT_FALSE(script_->DoLuaString("kept()"));
    EXPECT_EQ(CountInLog("called after its object was destroyed"), 1);
}

TEST(BindingLifetimeTest, BindingsMayOutliveTheirScript) {
    struct Counter {
        int n = 0;
        void Add() { ++n; }
    } counter;
    TLuaBindings bindings;
    {
        TScript script;
        bindings.Bind(script, "Add", &counter, &Counter::Add);
        ASSERT_TRUE(script.DoLuaString("Add()"));
    }
    // The Lua state was closed at the end of the block above, so Unbind has to notice that and
    // leave it untouched.
    bindings.Unbind();
    EXPECT_EQ(counter.n, 1);
}

// Lua memory from the C heap, so that the sanitizer sees a record that Lua has freed.
void* HeapAlloc(void*, void* block, size_t, size_t size) {
    // Lua's allocator contract: size 0 means free and answer null. Otherwise realloc serves both
    // cases, as it acts like malloc for a null block.
    if (size == 0) {
        std::free(block);
        return nullptr;
    }
    return std::realloc(block, size);
}

TEST_F(ScriptTest, BindingANameAgainKeepsEveryRecordUntilUnbind) {
    struct Counter {
        int n = 0;
        void Add() { ++n; }
    } first, second;
    // Replaces the fixture's script with one on a state that uses HeapAlloc, so that Run and Eval
    // work on that state.
    script_.reset();
    lua_State* state = lua_newstate(HeapAlloc, nullptr);
    ASSERT_NE(state, nullptr);
    script_ = std::make_unique<TScript>(state);
    TLuaBindings bindings;
    bindings.Bind(*script_, "Add", &first, &Counter::Add);
    Run("kept = Add");
    // The middle closure is referenced by nothing but the bindings.
    bindings.Bind(*script_, "Add", &second, &Counter::Add);
    bindings.Bind(*script_, "Add", &second, &Counter::Add);
    // A full collection frees whatever nothing refers to, so the record of the middle binding
    // survives only if the bindings themselves hold on to it.
    lua_gc(state, LUA_GCCOLLECT, 0);
    // Add reaches the latest binding and kept the first one, so each counter goes up by exactly
    // one.
    Run("Add(); kept()");
    EXPECT_EQ(first.n, 1);
    EXPECT_EQ(second.n, 1);

    // Must disarm the records of earlier bindings too, not just the current global: kept still
    // refers to the first, and first.n has to stay at 1.
    bindings.Unbind();
    EXPECT_EQ(Eval("Add"), "nil");
    EXPECT_FALSE(script_->DoLuaString("kept()"));
    EXPECT_EQ(first.n, 1);
}

TEST_F(ScriptTest, RandomFunctionsReachLuaSigned) {
    struct RandomSource {
        TRandom random;
        int RandRange(int low, int high) { return ScriptRandRange(random, low, high); }
        float RandFloat() { return ScriptRandFloat(random); }
    } source;
    TLuaBindings bindings;
    bindings.Bind(*script_, "RandRange", &source, &RandomSource::RandRange);
    bindings.Bind(*script_, "RandFloat", &source, &RandomSource::RandFloat);
    // lo and hi start outside -10..-1 on the wrong side, so only real draws can bring them to the
    // ends. With 2000 even draws over ten values, missing an end has a chance of about 0.9^2000. A
    // result read as unsigned would turn -1 into 4294967295 and show up in hi.
    Run("lo, hi, f = 0, -100, 0; "
        "for i = 1, 2000 do local r = RandRange(-10, -1); if r < lo then lo = r end; if r > hi then hi = r end; "
        "local x = RandFloat(); if x > f then f = x end; assert(x >= 0 and x < 1) end");
    EXPECT_EQ(Eval("lo"), "-10");
    EXPECT_EQ(Eval("hi"), "-1");
    EXPECT_EQ(Eval("RandRange(5, 5)"), "5");
    EXPECT_EQ(Eval("f > 0.99"), "true");
}

// --- handles -------------------------------------------------------------------------------------------------------

TEST_F(ScriptTest, TableHandleGetters) {
    // The returned table is left on the stack, where the handle below picks it up.
    ASSERT_TRUE(
        script_->DoLuaString("return {s = 'text', n = '12', b = true, x = 3, [1] = 'one', [2] = {1, 0.5}}", -1, 1));
    TLuaTable table(L());
    const int top = lua_gettop(L());
    EXPECT_STREQ(table.GetString("s").CStr(), "text");
    EXPECT_STREQ(table.GetString("x").CStr(), "3");
    // The default is for missing keys only: a value that is present but of the wrong type gives an
    // empty string, or 0 from GetNumber.
    EXPECT_STREQ(table.GetString("b", "d").CStr(), "");
    EXPECT_STREQ(table.GetString("missing", "d").CStr(), "d");
    EXPECT_STREQ(table.GetStringAt(1).CStr(), "one");
    EXPECT_EQ(table.GetNumber("n"), 12);
    EXPECT_EQ(table.GetNumber("b", 5), 0);
    EXPECT_EQ(table.GetNumber("missing", 5), 5);
    EXPECT_EQ(table.GetNumberAt(3, 8), 8);
    const TColor color = table.GetColorAt(2, TColor(0, 0, 0, 1));
    // {1, 0.5} has no third or fourth component; they come out as 0 and 1, the same as in the
    // default passed.
    EXPECT_EQ(color, TColor(1, 0.5f, 0, 1));
    EXPECT_EQ(table.GetColorAt(1, TColor(0, 0, 0, 1)), TColor(0, 0, 0, 1));
    // The caller owns the returned handle. For an entry that is not a table, such as index 1, the
    // answer is null.
    std::unique_ptr<TLuaTable> inner(table.GetTableAt(2));
    ASSERT_TRUE(inner);
    EXPECT_EQ(inner->GetNumberAt(2), 0.5);
    EXPECT_FALSE(table.GetTableAt(1));
    EXPECT_EQ(lua_gettop(L()), top);

    // A handle on something that is not a table answers defaults instead of raising.
    lua_pushnumber(L(), 1);
    TLuaTable notTable(L());
    EXPECT_STREQ(notTable.GetString("k", "d").CStr(), "d");
    EXPECT_EQ(notTable.GetNumberAt(1, 2), 2);
}

TEST_F(ScriptTest, CopiedTableHandleOutlivesTheOriginal) {
    ASSERT_TRUE(script_->DoLuaString("return {v = 'kept'}", -1, 1));
    auto original = std::make_unique<TLuaTable>(L());
    TLuaTable copy(*original);
    // If the copy merely shared the original's reference, this would release it and the collection
    // below would free the table.
    original.reset();
    lua_gc(L(), LUA_GCCOLLECT, 0);
    EXPECT_STREQ(copy.GetString("v").CStr(), "kept");
}

TEST_F(ScriptTest, HandleMadeInACoroutineOutlivesIt) {
    struct Grabber {
        std::unique_ptr<TLuaFunction> kept;
        // L is the state that made the call, here a coroutine that is finished and collectable by
        // the time the handle is used.
        int Grab(lua_State* L) {
            lua_pushvalue(L, 1);
            kept = std::make_unique<TLuaFunction>(L);
            return 0;
        }
    } grabber;
    TLuaBindings bindings;
    bindings.Bind(*script_, "Grab", &grabber, &Grabber::Grab);
    Run("return function() Grab(function() return 'alive' end) end");
    EXPECT_FALSE(script_->IsYielded());
    // Collects the finished coroutine, so a handle that had stored the coroutine's own state would
    // now point to freed memory.
    lua_gc(script_->GetOwnLuaState(), LUA_GCCOLLECT, 0);
    ASSERT_TRUE(grabber.kept);
    grabber.kept->Push();
    lua_State* s = grabber.kept->GetLuaState();
    ASSERT_EQ(lua_pcall(s, 0, 1, 0), 0);
    EXPECT_STREQ(lua_tostring(s, -1), "alive");
    lua_pop(s, 1);
    grabber.kept.reset();
}

TEST_F(ScriptTest, StackGuardRestoresOnExceptions) {
    lua_State* s = L();
    const int top = lua_gettop(s);
    try {
        // The guard's destructor runs while the exception unwinds and drops both numbers, so the
        // stack is back at top in the catch.
        TLuaStackGuard guard(s);
        lua_pushnumber(s, 1);
        lua_pushnumber(s, 2);
        throw std::runtime_error("leave");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(lua_gettop(s), top);
    lua_pushinteger(s, 5);
    EXPECT_STREQ(LuaToString(s, -1).CStr(), "5");
    lua_pushboolean(s, 1);
    EXPECT_TRUE(LuaToString(s, -1).IsEmpty());
    LuaPushString(s, TString());
    // The length of nil is 0 as well, so the type check on the next line is what shows that an
    // empty TString arrives as a string.
    EXPECT_EQ(lua_objlen(s, -1), 0u);
    EXPECT_TRUE(lua_isstring(s, -1));
    // The guard is gone by now, so the values pushed since the catch are removed by hand.
    lua_settop(s, top);
}

}  // namespace luabind_test
