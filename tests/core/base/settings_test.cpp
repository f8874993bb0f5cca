/*
 * Checks a global table of string settings: reading with a fallback, reading as a flag, and
 * telling listeners and a single hook about writes. The fixture clears the table and the hook
 * before and after each test so that no state leaks between them; a test that adds a listener
 * removes it itself.
 */
#include "core/base/settings.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace TS50 {
namespace {

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ClearSettings();
        SetSettingChangedHook(nullptr);
    }
    void TearDown() override {
        SetSettingChangedHook(nullptr);
        ClearSettings();
    }
};

// Records what a listener sees.
std::vector<std::pair<std::string, std::string>> gHeard;
// Listeners are plain functions without a context argument, so they record into a global, which a
// test has to clear first.
void Hear(const TString& key, const TString& value) { gHeard.emplace_back(key.CStr(), value.CStr()); }
void HearAndStore(const TString& key, const TString& value) {
    Hear(key, value);
    // This writes from inside a notification. The quiet store is not announced, so it does not
    // lead back here.
    if (key == TString("source")) StoreSettingQuietly("derived", value + "!");
}

TEST_F(SettingsTest, GetAndSet) {
    EXPECT_EQ(TString("fallback"), GetSetting("missing", "fallback"));
    EXPECT_EQ(TString(), GetSetting("missing"));
    SetSetting("gamename", "Brassmoor");
    SetSetting("gamename", "Brassmoor 2");
    EXPECT_EQ(TString("Brassmoor 2"), GetSetting("gamename", "x"));
    // Keys are compared exactly.
    EXPECT_EQ(TString("x"), GetSetting("GameName", "x"));
    // A stored empty string counts as set and wins over the fallback.
    SetSetting("empty", "");
    EXPECT_EQ(TString(), GetSetting("empty", "x"));
}

TEST_F(SettingsTest, BoolFollowsAtoi) {
    const std::pair<const char*, bool> cases[] = {
        {"1", true},  {"2", true}, {"-1", true},   {" 1", true},    {"1abc", true},  {"+3", true},
        {"0", false}, {"", false}, {"yes", false}, {"true", false}, {"abc1", false}, {"-0", false},
    };
    // As atoi skips leading space and stops at the first non-digit, " 1" and "1abc" both give 1,
    // while "yes" and "true" give 0 and so false.
    for (const auto& [value, expected] : cases) {
        SetSetting("flag", value);
        EXPECT_EQ(expected, GetSettingBool("flag")) << '"' << value << '"';
    }
    EXPECT_FALSE(GetSettingBool("never-set"));
}

TEST_F(SettingsTest, ListenersSeeEveryWriteInOrderBeforeTheHook) {
    gHeard.clear();
    AddSettingListener(HearAndStore);
    AddSettingListener(HearAndStore);  // kept once
    SetSettingChangedHook(Hear);
    SetSetting("source", "x");
    RemoveSettingListener(HearAndStore);
    SetSetting("after", "1");
    SetSettingChangedHook(nullptr);
    // One "source" entry is the listener's and one the hook's; a listener kept twice would add a
    // third. Only the hook is left to hear "after".
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"source", "x"}, {"source", "x"}, {"after", "1"}};
    EXPECT_EQ(expected, gHeard);
    // The quiet write reached the table without telling anyone.
    EXPECT_EQ(TString("x!"), GetSetting("derived"));
}

}  // namespace
}  // namespace TS50
