/*
 * Checks the form and stability of the computer id, how its letters depend on the bytes behind
 * them, and the separate id derived from it for posting.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/base/settings.h"
#include "core/online/metrics.h"

namespace computerid_test {

using namespace TS50;

bool IsSixteenLetters(const TString& id) {
    const std::string text = id.CStr();
    return text.size() == 16 && text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos;
}

TEST(ComputerId, IsSixteenLettersAndTheSameOnEveryCall) {
    const TString id = MakeComputerId();
    EXPECT_TRUE(IsSixteenLetters(id)) << id.CStr();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(MakeComputerId(), id);
}

TEST(ComputerId, EachLetterPairDependsOnItsByteAndTheNext) {
    const std::uint8_t zeros[8] = {};
    std::uint8_t changed[8] = {};
    // Changing the last byte shows both its own pair and the one before it reacting.
    changed[7] = 1;
    const std::string a = EncodeIdLetters(zeros).CStr();
    const std::string b = EncodeIdLetters(changed).CStr();
    // Byte 7 enters pair 6 (with byte 7 as the next) and pair 7 (its own); pair 0 pairs with byte 1, not byte 7.
    EXPECT_EQ(a.substr(0, 12), b.substr(0, 12));
    EXPECT_NE(a.substr(12, 2), b.substr(12, 2));
    EXPECT_NE(a.substr(14, 2), b.substr(14, 2));
}

TEST(ComputerId, WhatIsPostedIsASaltedHashNotTheIdItself) {
    SetSetting("vtgamehandle", "brassmoor");
    const TString id = MakeComputerId();
    const TString posted = MakePostedMachineId(id);
    EXPECT_TRUE(IsSixteenLetters(posted));
    EXPECT_NE(posted, id);
    EXPECT_EQ(MakePostedMachineId(id), posted);
    // The two ids differ in their last letter alone, and that has to be enough to change the
    // result.
    EXPECT_NE(MakePostedMachineId("AAAAAAAAAAAAAAAB"), MakePostedMachineId("AAAAAAAAAAAAAAAA"));
    // An empty id stays empty and does not become sixteen letters that look like a real one.
    EXPECT_TRUE(MakePostedMachineId("").IsEmpty());
    // Settings outlive the test, so the handle is cleared for those that follow.
    ClearSettings();
}

}  // namespace computerid_test
