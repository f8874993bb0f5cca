#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/base/debuglog.h"
#include "core/script/script.h"
#include "tests/core/file/filetestsupport.h"

namespace script_test {

// A temp working folder with a debug log (from the file layer fixture) and one fresh script.
class ScriptTest : public file_test::FileLayerTest {
protected:
    void SetUp() override {
        FileLayerTest::SetUp();
        script_ = std::make_unique<TS50::TScript>();
    }

    void TearDown() override {
        script_.reset();
        FileLayerTest::TearDown();
    }

    lua_State* L() const { return script_->GetLuaState(); }

    // Runs Lua text that must succeed.
    void Run(const std::string& code) { ASSERT_TRUE(script_->DoLuaString(code.c_str())) << code; }

    // The value of a Lua expression as text ("nil" for nil).
    std::string Eval(const std::string& expression) {
        lua_State* s = L();
        const int top = lua_gettop(s);
        EXPECT_TRUE(script_->DoLuaString(("return tostring(" + expression + ")").c_str(), -1, 1)) << expression;
        const std::string value = lua_isstring(s, -1) ? lua_tostring(s, -1) : "<none>";
        lua_settop(s, top);
        return value;
    }

    static std::string Log() {
        std::ifstream in(TS50::GetLogFileName().CStr(), std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    static int CountInLog(const std::string& text) {
        const std::string log = Log();
        int count = 0;
        for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++count;
        return count;
    }

    std::unique_ptr<TS50::TScript> script_;
};

}  // namespace script_test
