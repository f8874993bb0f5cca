/*
 * Runs the high-score object against a stub module that can answer in the server's place and logs
 * the calls made to it. Settings made before Make() decide which way requests go: through the
 * module, seen in Log(), or to the server, seen in held_.requests. The object talks to the module
 * from its creation on, so create and info are logged once Make() returns, and free follows when
 * the object goes.
 */
#include "core/online/hiscoremodule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/base/settings.h"
#include "host/os/module.h"
#include "tests/core/online/hiscoretestsupport.h"

namespace hiscore_test {
namespace {

using TS50::TString;

// Holds the test module loaded, so that its call log outlives each high-score object.
class HiscoreModuleTest : public HiscoreTest {
protected:
    // Clearing the log keeps the calls of an earlier test out of this one's expected text. The
    // mode and medal names set here come back in the module's info entry.
    void SetUp() override {
        HiscoreTest::SetUp();
        module_ = host::LoadModule("vtservlet_stub.so");
        ASSERT_NE(nullptr, module_);
        log_ = reinterpret_cast<const char* (*)()>(host::GetModuleExport(module_, "vtservlet_test_log"));
        reinterpret_cast<void (*)()>(host::GetModuleExport(module_, "vtservlet_test_reset"))();
        TS50::SetSetting("vtgamemodename1", "m1");
        TS50::SetSetting("vtgamemodename2", "m2");
        TS50::SetSetting("vtgamemedalname1", "medal1");
    }
    void TearDown() override {
        ::unsetenv("VTSERVLET_TEST_VERSION");
        // log_ points into the module, so Log() must not be called after this.
        host::FreeModule(module_);
        HiscoreTest::TearDown();
    }
    std::string Log() const { return log_(); }

    host::ModuleHandle module_ = nullptr;
    const char* (*log_)() = nullptr;
};

TEST_F(HiscoreModuleTest, StaysUnloadedUnlessTheSettingAsksForIt) {
    auto h = Make();
    h->RequestCategories();
    EXPECT_EQ(1u, held_.requests.size());
    EXPECT_EQ("", Log());
}

TEST_F(HiscoreModuleTest, AnswersEveryRequestInPlaceOfTheServer) {
    TS50::SetSetting("hiscoreservermodule", "1");
    {
        // The inner block ends the object before the whole log is compared, which is how "free;"
        // gets into it.
        auto h = Make();
        EXPECT_EQ("create;info:brassmoor-test,brassmoorKEY,m1,m2,medal1;", Log());
        h->RequestCategories();
        ASSERT_EQ(0, h->PollRequest(nullptr, nullptr));
        TString name;
        ASSERT_TRUE(h->GetCategoryName(0, &name));
        EXPECT_EQ(TString("On this computer"), name);
        h->RequestScores(0);
        ASSERT_EQ(0, h->PollRequest(nullptr, nullptr));
        EXPECT_EQ(1, h->GetScoreCount(false));
        h->AddScore(100, true, "");
        h->AddMedal("star", true, "");
        ASSERT_TRUE(h->SubmitToServer("ada", "pw", false, 3));
        bool accepted = false;
        ASSERT_EQ(0, h->PollRequest(nullptr, &accepted));
        EXPECT_TRUE(accepted);
        EXPECT_EQ(0, h->GetUnsubmittedMedalCount());
        h->AddMedal("gold", false, "");
        // A medal submission sends the full list: star goes out again beside gold, although no
        // medal counted as unsubmitted after the score, and now with its type, mode1.
        ASSERT_TRUE(h->SubmitToServer("ada", "pw", false, 2));
        ASSERT_EQ(0, h->PollRequest(nullptr, nullptr));
        EXPECT_TRUE(held_.requests.empty());
    }
    EXPECT_EQ(
        "create;info:brassmoor-test,brassmoorKEY,m1,m2,medal1;categories;scores:mode1,local,(null);"
        "score:ada,100,<medal name=\"star\" per=\"type\" />;"
        "medals:ada,<medal name=\"star\" per=\"type\" type=\"mode1\" /><medal name=\"gold\" per=\"game\" />;free;",
        Log());
}

TEST_F(HiscoreModuleTest, WithoutAGameHandleReadsItsOwnDefinition) {
    TS50::SetSetting("hiscoreservermodule", "1");
    TS50::SetSetting("vtgamehandle", "");
    Make();
    EXPECT_EQ("create;deffile;free;", Log());
}

TEST_F(HiscoreModuleTest, AnotherInterfaceVersionIsRefused) {
    TS50::SetSetting("hiscoreservermodule", "1");
    ::setenv("VTSERVLET_TEST_VERSION", "2", 1);
    // The empty log below shows that the refusal comes before create; the request then goes to the
    // server.
    auto h = Make();
    EXPECT_TRUE(file_test::LogContains("its interface is of another version"));
    h->RequestCategories();
    EXPECT_EQ(1u, held_.requests.size());
    EXPECT_EQ("", Log());
}

}  // namespace
}  // namespace hiscore_test
