/*
 * Sends high score requests through the engine's HTTP transport to a test server on the loopback
 * address. TVtHiscores starts a request, the fixture's transport replaces its URL with the
 * server's, and Finish polls until the request has ended. Client and server must hold the same
 * key, which the fixture gives to both.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/base/settings.h"
#include "core/online/hiscores.h"
#include "core/online/hiscoretransport.h"
#include "host/os/clock.h"
#include "tests/platform/online/onlinetest.h"
#include "tests/support/hiscoreserver.h"

namespace hiscorehttp_test {

using namespace TS50;

constexpr char kKey[] = "brassmoorKEY";

// High scores sent through the engine's HTTP client to the protocol's test server.
class HiscoreHttpTest : public online_test::OnlineTest {
protected:
    // Settings left by an earlier test are cleared before this test's own are made.
    void SetUp() override {
        ClearSettings();
        OnlineTest::SetUp();
        SetSetting("encryptionkey", kKey);
        SetSetting("version", "1.2");
        SetSetting("vtgamehandle", "brassmoor-test");
        ASSERT_NE(0, server_.Port());
    }
    // The base class ends the HTTP requests first, while the settings are still in place.
    void TearDown() override {
        OnlineTest::TearDown();
        ClearSettings();
    }

    // The real transport, pointed at the loopback server instead of the default endpoint.
    THiscoreTransport Transport() {
        // The lambda keeps its own copies of the URL and the transport, so it can outlive this
        // call.
        const TString url = TString::Format("http://127.0.0.1:%d/hiscore", server_.Port());
        THiscoreTransport http = MakeHiscoreHttpTransport();
        return [http, url](const THiscoreRequest& request) {
            THiscoreRequest local = request;
            local.url = url;
            return http(local);
        };
    }

    // Status 1 means still running; the tests expect 0 for success and 2 for failure.
    int Finish(TVtHiscores& h, TString* message, bool* accepted = nullptr) {
        int status;
        while ((status = h.PollRequest(message, accepted)) == 1) host::SleepMs(2);
        return status;
    }

    hiscore_test::HiscoreServer server_{kKey};
};

TEST_F(HiscoreHttpTest, CategoriesAndASubmissionTravelOverHttp) {
    server_.AddUser("ada_online", "pw");
    // The angle brackets check that a name with markup characters arrives unchanged.
    server_.AddCategory("all", "All <time>");
    TVtHiscores h(false, Transport());
    h.SetParameter(1, "Ada");
    h.SetParameter(2, "mode1");

    TString message;
    h.RequestCategories();
    ASSERT_EQ(0, Finish(h, &message)) << message.CStr();
    ASSERT_EQ(1, h.GetCategoryCount());
    TString name;
    ASSERT_TRUE(h.GetCategoryName(0, &name));
    EXPECT_EQ(TString("All <time>"), name);

    h.AddScore(500, true, "");
    ASSERT_TRUE(h.SubmitToServer("ada_online", "pw", false, 1));
    bool accepted = false;
    ASSERT_EQ(0, Finish(h, &message, &accepted)) << message.CStr();
    EXPECT_TRUE(accepted);
    // One request fetched the categories and one submitted the score.
    EXPECT_EQ(2u, server_.Requests().size());
}

TEST_F(HiscoreHttpTest, AnUnreachableServerFailsWithAMessage) {
    TVtHiscores h(false, [](const THiscoreRequest& request) {
        THiscoreRequest local = request;
        // Nothing is expected to listen on port 1, so connecting fails.
        local.url = "http://127.0.0.1:1/hiscore";
        return MakeHiscoreHttpTransport()(local);
    });
    h.SetParameter(1, "Ada");
    h.SetParameter(2, "mode1");
    TString message;
    h.RequestCategories();
    EXPECT_EQ(2, Finish(h, &message));
    EXPECT_FALSE(message.IsEmpty());
}

}  // namespace hiscorehttp_test
