/*
 * Checks TSimpleHttp from Setup through Start to the final status, against loopback servers with
 * and without TLS. A test sets up a request, starts it and lets Finish poll it; it then compares
 * status, result and output file with what the server was told to reply and what it recorded.
 * Limits such as time-outs, reply size and trusted certificates are shared by all requests, so
 * tests that change them copy the current values first, and the base fixture restores the defaults
 * afterwards.
 */
#include <gtest/gtest.h>
#include <openssl/ssl.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "host/net/wininet.h"
#include "tests/platform/online/onlinetest.h"
#include "tests/support/loopbackhttp.h"

namespace simplehttp_test {

using online_test::OnlineTest;
using online_test::Reply;
using testing_support::LoopbackHttpServer;
using testing_support::PlannedReply;
using namespace TS50;

using SimpleHttpTest = OnlineTest;

// Without a handler the server answers "ok". Fields join the target in the order they were added,
// with "a b&c" escaped to a%20b%26c so that its ampersand does not split the query.
TEST_F(SimpleHttpTest, GetAppendsEscapedFieldsToTheQuery) {
    LoopbackHttpServer server;
    TSimpleHttp http;
    http.Setup(TString((server.BaseUrl() + "/scores").c_str()), false, "");
    http.AddField("user", "a b&c");
    http.AddIntField("n", -7);
    http.Start(1);
    ASSERT_EQ(Finish(http), kHttpDone);
    EXPECT_STREQ(http.GetResult(), "ok");
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/scores?user=a%20b%26c&n=-7");
    EXPECT_EQ(requests[0].headers.at("user-agent"), "vtlib");
    EXPECT_TRUE(requests[0].body.empty());
}

TEST_F(SimpleHttpTest, PostSendsTheFormBodyWithItsContentType) {
    LoopbackHttpServer server;
    TSimpleHttp http;
    http.Setup(TString((server.BaseUrl() + "/servlet/exitStats").c_str()), true, "");
    http.AddField("game", "x/y");
    // The value tries to begin a header line of its own. Its line break must travel as %0D%0A
    // inside the body, and the server must see no header named "injected".
    http.AddField("guid", "\r\nInjected: 1");
    http.Start(1);
    ASSERT_EQ(Finish(http), kHttpDone);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/servlet/exitStats");
    EXPECT_EQ(requests[0].body, "game=x%2Fy&guid=%0D%0AInjected%3A%201");
    EXPECT_EQ(requests[0].headers.at("content-type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].headers.at("pragma"), "no-cache");
    EXPECT_EQ(requests[0].headers.count("injected"), 0u);
}

// The same object is set up twice: the second Setup replaces the first request, and the earlier
// result must not show through once the reply goes to a file.
TEST_F(SimpleHttpTest, ReplyGoesToMemoryOrToTheOutputFile) {
    LoopbackHttpServer server;
    const std::string body(100000, 'z');
    server.SetHandler([&](const testing_support::SeenRequest&) { return Reply(200, body); });
    TSimpleHttp http;
    http.Setup(TString(server.BaseUrl().c_str()), false, "");
    http.Start(1);
    ASSERT_EQ(Finish(http), kHttpDone);
    EXPECT_EQ(std::string(http.GetResult()), body);
    EXPECT_EQ(http.GetReceived(), body.size());

    http.Setup(TString(server.BaseUrl().c_str()), false, "user:reply.bin");
    http.Start(1);
    ASSERT_EQ(Finish(http), kHttpDone);
    // A reply written to a file is not kept in memory as well, so a null result goes together with
    // success here.
    EXPECT_EQ(http.GetResult(), nullptr);
    EXPECT_EQ(ReadUserFile("reply.bin"), body);
}

TEST_F(SimpleHttpTest, OnlySuccessfulStatusCodesCountAsDone) {
    struct Case {
        int status;
        const char* body;
        int expected;
    };
    // Codes 200 and 204 count as done and the 4xx and 5xx codes as failed, though the code itself
    // is reported either way. The 204 case has an empty result, not a null one; the body of a
    // failed reply is withheld.
    const Case cases[] = {{200, "fine", kHttpDone},
                          {204, "", kHttpDone},
                          {404, "missing", kHttpFailed},
                          {500, "boom", kHttpFailed},
                          {502, "<html>proxy</html>", kHttpFailed}};
    LoopbackHttpServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        server.SetHandler([&](const testing_support::SeenRequest&) { return Reply(c.status, c.body); });
        TSimpleHttp http;
        http.Setup(TString(server.BaseUrl().c_str()), false, "");
        http.Start(1);
        EXPECT_EQ(Finish(http), c.expected);
        EXPECT_EQ(http.GetHttpCode(), c.status);
        if (c.expected == kHttpDone) {
            EXPECT_STREQ(http.GetResult(), c.body);
        } else {
            EXPECT_EQ(http.GetResult(), nullptr);
        }
    }
}

TEST_F(SimpleHttpTest, NothingStartedReportsFailureAndNoResult) {
    TSimpleHttp http;
    EXPECT_EQ(http.GetStatus(), kHttpFailed);
    EXPECT_EQ(http.GetResult(), nullptr);
    // Setup alone sends nothing, so the status stays at failed until Start is called.
    http.Setup("http://127.0.0.1:1/", false, "");
    EXPECT_EQ(http.GetStatus(), kHttpFailed);
}

TEST_F(SimpleHttpTest, AnOutputFileThatCannotBeOpenedGivesStatus3) {
    LoopbackHttpServer server;
    TSimpleHttp http;
    // The name climbs out of the user data folder and is refused. That has a status of its own,
    // apart from a failed transfer.
    http.Setup(TString(server.BaseUrl().c_str()), false, "user:../outside.bin");
    http.Start(1);
    EXPECT_EQ(Finish(http), kHttpNoOutputFile);
}

TEST_F(SimpleHttpTest, AReplyOverTheSizeLimitIsCutOffWithItsOwnStatus) {
    // Starts from the current limits to keep the fixture's short time-outs.
    TSimpleHttpLimits limits = GetSimpleHttpLimits();
    limits.maxReplyBytes = 4096;
    SetSimpleHttpLimits(limits);
    LoopbackHttpServer server;
    server.SetHandler([](const testing_support::SeenRequest&) { return Reply(200, std::string(200000, 'q')); });
    // An empty name keeps the reply in memory and the other writes it to a file; the limit must
    // hold for both.
    for (const char* output : {"", "user:big.bin"}) {
        SCOPED_TRACE(output);
        TSimpleHttp http;
        http.Setup(TString(server.BaseUrl().c_str()), false, output);
        http.Start(1);
        EXPECT_EQ(Finish(http), kHttpTooLarge);
        // Of the 200000 bytes offered, no more than the limit may be counted as received.
        EXPECT_LE(http.GetReceived(), 4096u);
        EXPECT_EQ(http.GetResult(), nullptr);
    }
}

TEST_F(SimpleHttpTest, AStalledServerEndsInATimeOut) {
    TSimpleHttpLimits limits = GetSimpleHttpLimits();
    // The server accepts the connection but never completes its reply, so the total time-out has
    // to end the request, and not the one for connecting. 300 ms replaces the fixture's 5000 to
    // keep the test short.
    limits.totalTimeoutMs = 300;
    SetSimpleHttpLimits(limits);
    LoopbackHttpServer server;
    server.SetHandler([](const testing_support::SeenRequest&) { return Reply(200, "", PlannedReply::Ending::kStall); });
    TSimpleHttp http;
    http.Setup(TString(server.BaseUrl().c_str()), false, "");
    http.Start(1);
    EXPECT_EQ(Finish(http), kHttpFailed);
}

// The status code was 200, but a body that breaks off is still a failure, and the part that did
// arrive is not handed out.
TEST_F(SimpleHttpTest, AConnectionDroppedHalfwayFails) {
    LoopbackHttpServer server;
    server.SetHandler([](const testing_support::SeenRequest&) {
        return Reply(200, std::string(50000, 'h'), PlannedReply::Ending::kDropHalfway);
    });
    TSimpleHttp http;
    http.Setup(TString(server.BaseUrl().c_str()), false, "");
    http.Start(1);
    EXPECT_EQ(Finish(http), kHttpFailed);
    EXPECT_EQ(http.GetResult(), nullptr);
}

// Covers a request whose object is destroyed while it runs and one whose object still exists at
// shutdown. The server never finishes either reply, and the fixture's total time-out of 5000 ms is
// longer than the 3000 ms budget, so waiting for the time-outs would not be enough: shutdown has
// to end the requests itself.
TEST_F(SimpleHttpTest, AbandonedRequestsEndWithinTheShutdownBudget) {
    LoopbackHttpServer server;
    server.SetHandler([](const testing_support::SeenRequest&) { return Reply(200, "", PlannedReply::Ending::kStall); });
    {
        TSimpleHttp http;
        http.Setup(TString(server.BaseUrl().c_str()), false, "");
        http.Start(1);
        EXPECT_EQ(http.GetStatus(), kHttpRunning);
        EXPECT_EQ(http.GetResult(), nullptr);
    }
    TSimpleHttp running;
    running.Setup(TString(server.BaseUrl().c_str()), false, "");
    running.Start(1);
    EXPECT_TRUE(ShutdownSimpleHttp(3000));
    // The surviving object must see its request as ended, or a caller polling it would wait for
    // ever.
    EXPECT_NE(running.GetStatus(), kHttpRunning);
}

TEST_F(SimpleHttpTest, AnInvalidSharedSessionIsReopenedForBothPaths) {
    LoopbackHttpServer server;
    for (const bool post : {false, true}) {
        SCOPED_TRACE(post);
        TSimpleHttp first;
        first.Setup(TString(server.BaseUrl().c_str()), post, "");
        first.Start(1);
        ASSERT_EQ(Finish(first), kHttpDone);
        // Closes the shared session behind the client's back. The next request finds the handle
        // invalid and has to open a new session instead of failing; GET and POST are each tried.
        ASSERT_TRUE(host::InternetCloseHandle(GetSharedInternetSession()));

        TSimpleHttp second;
        second.Setup(TString(server.BaseUrl().c_str()), post, "");
        second.Start(1);
        EXPECT_EQ(Finish(second), kHttpDone);
    }
}

class SimpleHttpTlsTest : public OnlineTest {
protected:
    // Makes the given certificate file trusted for later requests and leaves the other limits as
    // they are. A test that does not call this sees the server's certificate refused.
    void Trust(const std::string& file) {
        TSimpleHttpLimits limits = GetSimpleHttpLimits();
        limits.trustedCertificates = file.c_str();
        SetSimpleHttpLimits(limits);
    }
    LoopbackHttpServer tls_{LoopbackHttpServer::Security::kTls};
};

TEST_F(SimpleHttpTlsTest, ATrustedServerAnswersGetAndPost) {
    Trust(tls_.CertificateFile());
    for (const bool post : {false, true}) {
        TSimpleHttp http;
        http.Setup(TString((tls_.BaseUrl() + "/secure").c_str()), post, "");
        http.AddField("k", "v");
        http.Start(1);
        EXPECT_EQ(Finish(http), kHttpDone);
        EXPECT_STREQ(http.GetResult(), "ok");
    }
    // The requests are in the order of the loop: the GET with its field in the query, then the
    // POST with the same field in the body.
    const auto requests = tls_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].target, "/secure?k=v");
    EXPECT_EQ(requests[1].body, "k=v");
}

TEST_F(SimpleHttpTlsTest, AServerWithAnUntrustedCertificateIsRefused) {
    TSimpleHttp http;
    http.Setup(TString(tls_.BaseUrl().c_str()), false, "");
    http.Start(1);
    EXPECT_EQ(Finish(http), kHttpFailed);
    // The certificate is refused during the TLS handshake, before any HTTP request is sent, so the
    // server has nothing to record.
    EXPECT_TRUE(tls_.Requests().empty());
}

// A client that sends its request and goes without reading the answer leaves the server writing a long reply
// to a closed connection: that connection ends, the process goes on, and the next client is answered.
TEST_F(SimpleHttpTlsTest, AClientThatLeavesBeforeTheReplyEndsOnlyItsConnection) {
    tls_.SetHandler([](const testing_support::SeenRequest&) { return Reply(200, std::string(1 << 20, 'x')); });
    // Uses OpenSSL directly because TSimpleHttp would read the reply. A client context does not
    // verify certificates by default, so this works before Trust is called.
    SSL_CTX* context = SSL_CTX_new(TLS_client_method());
    ASSERT_NE(context, nullptr);
    for (int i = 0; i < 3; ++i) {
        const int socket = loopback_http::ConnectLoopback(tls_.Port());
        ASSERT_GE(socket, 0);
        SSL* ssl = SSL_new(context);
        SSL_set_fd(ssl, socket);
        ASSERT_EQ(SSL_connect(ssl), 1);
        const std::string request = "GET /long HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        ASSERT_EQ(SSL_write(ssl, request.data(), static_cast<int>(request.size())), static_cast<int>(request.size()));
        // Freed without SSL_shutdown, so the server gets no closing message from TLS. SSL_set_fd
        // leaves the socket with the caller, which is why it is closed separately.
        SSL_free(ssl);
        close(socket);
    }
    SSL_CTX_free(context);
    // Waits up to a second (100 times 10 ms) until the server has recorded the three requests. The
    // further 100 ms gives it time to run into the closed connections while it writes.
    for (int i = 0; i < 100 && tls_.Requests().size() < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    Trust(tls_.CertificateFile());
    TSimpleHttp http;
    http.Setup(TString((tls_.BaseUrl() + "/after").c_str()), false, "");
    http.Start(1);
    EXPECT_EQ(Finish(http), kHttpDone);
    // The full 1048576 bytes show that the server still serves a whole reply after the broken
    // connections.
    EXPECT_EQ(std::string(http.GetResult()).size(), std::size_t{1} << 20);
}

TEST_F(SimpleHttpTlsTest, RedirectsAreFollowedOnlyToHttps) {
    Trust(tls_.CertificateFile());
    LoopbackHttpServer plain;
    const std::string secureTarget = tls_.BaseUrl() + "/landed";
    const std::string plainTarget = plain.BaseUrl() + "/landed";
    // Makes a handler that answers /landed itself and sends any other target on to the given
    // address. The address is captured by value, since the handler lives on in the server after
    // this call.
    auto redirector = [](std::string to) {
        return [to](const testing_support::SeenRequest& request) {
            if (request.target == "/landed") return Reply(200, "landed");
            PlannedReply reply = Reply(302, "");
            reply.headers.push_back({"Location", to});
            return reply;
        };
    };
    struct Case {
        LoopbackHttpServer* from;
        std::string to;
        int expected;
    };
    // The order matters: the first case gives the TLS server the handler that answers "landed",
    // and the second relies on it, because each case sets a handler just on the server it starts
    // from. The last two cases fail although the plain server would answer /landed, so it is the
    // redirect that is refused, even from one plain address to another.
    const Case cases[] = {{&tls_, secureTarget, kHttpDone},
                          {&plain, secureTarget, kHttpDone},
                          {&plain, plainTarget, kHttpFailed},
                          {&tls_, plainTarget, kHttpFailed}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from->BaseUrl() + " -> " + c.to);
        c.from->SetHandler(redirector(c.to));
        TSimpleHttp http;
        http.Setup(TString((c.from->BaseUrl() + "/start").c_str()), false, "");
        http.Start(1);
        EXPECT_EQ(Finish(http), c.expected);
        if (c.expected == kHttpDone) {
            EXPECT_STREQ(http.GetResult(), "landed");
        }
    }
}

}  // namespace simplehttp_test
