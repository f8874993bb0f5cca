#include "core/base/format.h"

#include <gtest/gtest.h>

namespace TS50 {
namespace {

TEST(Format, Smoke) {
    EXPECT_STREQ(TString::Format("%s(%d): %s", "loader", 12, "boom").CStr(), "loader(12): boom");
    EXPECT_STREQ(TString::Format("%f", 0.5).CStr(), "0.500000");
    EXPECT_STREQ(TString::Format("%x", 255).CStr(), "ff");
}

}  // namespace
}  // namespace TS50
