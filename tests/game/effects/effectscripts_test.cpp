#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "core/particle/luaparticlesystem.h"
#include "tests/core/script/scripttestsupport.h"
#include "tests/support/testpaths.h"

namespace {

using script_test::ScriptTest;

std::string ReadSample(const char* name) {
    std::ifstream in(std::string(BRASSMOOR_ASSETS) + "/fx/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The sample effects compile and run: each shows particles within its first half second, and none logs a Lua
// error or an out-of-range access on the way.
TEST_F(ScriptTest, SampleEffectScriptsRunWithoutErrors) {
    const struct {
        const char* name;
        bool ends;
    } samples[] = {{"fountain.lua", false}, {"spark.lua", true}, {"smoke.lua", false}};
    for (const auto& sample : samples) {
        const std::string source = ReadSample(sample.name);
        ASSERT_FALSE(source.empty()) << sample.name;
        TS50::TLuaParticleSystem system;
        ASSERT_TRUE(system.LoadSource(source.c_str())) << sample.name;
        int most = 0;
        for (int step = 0; step < 40; ++step) {
            system.Update(12);
            most = std::max(most, system.GetLivingCount());
        }
        EXPECT_GT(most, 0) << sample.name;
        for (int step = 0; step < 400 && !system.IsDone(); ++step) system.Update(12);
        EXPECT_EQ(system.IsDone(), sample.ends) << sample.name;
    }
    EXPECT_EQ(CountInLog("rror"), 0) << Log();
    EXPECT_EQ(CountInLog("Out of range"), 0) << Log();
}

}  // namespace
