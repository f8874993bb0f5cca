#pragma once

#include <gtest/gtest.h>

#include <luajit-2.1/lua.hpp>
#include <string>

namespace script_test {

// Two Lua states alike (the base, string and table libraries) but for what a test installs in ours_: each case is
// handed to the test's harness, a chunk that takes the case's text and answers a string, and answers the same in both
// states, results and errors.
class LuaTwinStatesTest : public ::testing::Test {
protected:
    explicit LuaTwinStatesTest(const char* harness) : harness_(harness) {}

    void SetUp() override {
        theirs_ = NewState();
        ours_ = NewState();
    }
    void TearDown() override {
        lua_close(theirs_);
        lua_close(ours_);
    }

    static lua_State* NewState() {
        lua_State* L = luaL_newstate();
        for (lua_CFunction open : {luaopen_base, luaopen_string, luaopen_table}) {
            lua_pushcfunction(L, open);
            lua_call(L, 0, 0);
        }
        return L;
    }

    // What the harness answers for the case on L (the whole string, zeros included).
    std::string Answer(lua_State* L, const std::string& code) const {
        const int top = lua_gettop(L);
        std::string answer;
        if (luaL_loadstring(L, harness_) != 0) return "harness did not load";
        lua_pushlstring(L, code.data(), code.size());
        if (lua_pcall(L, 1, 1, 0) == 0) {
            size_t length = 0;
            const char* text = lua_tolstring(L, -1, &length);
            answer.assign(text ? text : "<no text>", text ? length : 9);
        } else {
            answer = std::string("harness failed: ") + lua_tostring(L, -1);
        }
        lua_settop(L, top);
        return answer;
    }

    void ExpectSame(const std::string& code) const {
        const std::string expected = Answer(theirs_, code);
        EXPECT_EQ(Answer(ours_, code), expected) << code;
    }

    lua_State* theirs_ = nullptr;
    lua_State* ours_ = nullptr;

private:
    const char* harness_;
};

}  // namespace script_test
