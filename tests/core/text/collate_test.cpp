/*
 * Loads collation modules by name and checks the handler's answers, then the names for which no
 * handler may come back.
 */
#include "core/text/collate.h"

#include <gtest/gtest.h>

#include <memory>

namespace TS50::testing {
namespace {

TEST(CollationModule, AModuleWithTheExportAnswersComparisons) {
    std::unique_ptr<TDllCollateHandler> handler(TDllCollateHandler::Create("testcollate.so"));
    ASSERT_NE(handler, nullptr);
    // The module returns strcmp(b, a), so "a" against "b" compares "b" with "a" and is positive.
    EXPECT_GT(handler->Collate("a", "b"), 0) << "the test module reverses byte order";
    EXPECT_EQ(handler->Collate("same", "same"), 0);
    EXPECT_LT(handler->Collate("b", "a"), 0);
}

TEST(CollationModule, MissingModulesAndExportsGiveNoHandler) {
    EXPECT_EQ(TDllCollateHandler::Create(), nullptr) << "no vtlocale.so beside the tests";
    EXPECT_EQ(TDllCollateHandler::Create("testmodule.so"), nullptr) << "a module without vtCollate";
    // The same file name loads when given bare; the climbing path is what rules it out.
    EXPECT_EQ(TDllCollateHandler::Create("../tests/testcollate.so"), nullptr) << "only the program's folder";
    EXPECT_EQ(LoadCollationModule(), nullptr);
}

}  // namespace
}  // namespace TS50::testing
