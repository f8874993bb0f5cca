#include "core/base/tstring.h"

#include <gtest/gtest.h>

namespace TS50 {
namespace {

TEST(TString, Basics) {
    TString a("hello");
    EXPECT_STREQ(a.CStr(), "hello");
    EXPECT_EQ(a.Length(), 5);
    TString b = a + TString(" world");
    EXPECT_STREQ(b.CStr(), "hello world");
    b += "!";
    EXPECT_STREQ(b.CStr(), "hello world!");
    EXPECT_TRUE(a == TString("hello"));
    EXPECT_TRUE(TString("ab") < TString("abc"));
    EXPECT_STREQ(TString::Format("%p", reinterpret_cast<void*>(0x1a2b)).CStr(), "0000000000001A2B");
}

}  // namespace
}  // namespace TS50
