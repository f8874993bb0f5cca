/*
 * Checks that error text joins a code's name to the host's description, with a fixed fallback.
 */
#include "platform/render/dxerror.h"

#include <gtest/gtest.h>

#include <string>

namespace TS50 {
namespace {

TEST(DxErrorText, NamesTheCodeOrSaysItIsUnknown) {
    const TString lost = DxErrorText(host::D3DERR_DEVICELOST);
    const TString call = DxErrorText(host::D3DERR_INVALIDCALL);
    EXPECT_EQ(std::string(lost.CStr()),
              std::string("D3DERR_DEVICELOST: ") + host::ResultDescription(host::D3DERR_DEVICELOST));
    // Searching backwards from position 0 can only match there, making this a prefix test.
    EXPECT_EQ(std::string(call.CStr()).rfind("D3DERR_INVALIDCALL: ", 0), 0u);
    EXPECT_STREQ(DxErrorText(host::MakeResult(0x8123ABCDu)).CStr(), "Unknown: n/a");
}

}  // namespace
}  // namespace TS50
