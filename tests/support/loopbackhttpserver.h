#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace host_test {
class TempFolder;
}  // namespace host_test
#include <vector>

namespace testing_support {

// One request as the server read it. Header names are lower-cased.
struct SeenRequest {
    std::string method;
    std::string target;  // path and query, as sent
    std::map<std::string, std::string> headers;
    std::string body;
};

// How the server answers one request.
struct PlannedReply {
    enum class Ending {
        kWhole,        // the whole reply, then the connection is closed
        kStall,        // nothing at all is sent until the server stops
        kDropHalfway,  // headers announcing the whole body, half of it, then the connection is closed
    };
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    Ending ending = Ending::kWhole;
};

// A small HTTP/1.1 server on 127.0.0.1 (an ephemeral port) for tests and benchmarks: one request per
// connection, each connection on a thread of its own, answered by the handler. With TLS it serves a fresh
// self-signed certificate for 127.0.0.1, made when the server starts and written to CertificateFile so that a
// client can be told to trust it. The destructor stops it and waits for every connection to end.
class LoopbackHttpServer {
public:
    enum class Security { kPlain, kTls };
    using Handler = std::function<PlannedReply(const SeenRequest&)>;

    explicit LoopbackHttpServer(Security security = Security::kPlain);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // Replaces the handler (the default answers 200 with the body "ok"). Called on the connection threads.
    void SetHandler(Handler handler);

    std::uint16_t Port() const { return port_; }
    // "http://127.0.0.1:<port>" or "https://127.0.0.1:<port>".
    std::string BaseUrl() const;
    // The PEM file of the server's certificate; empty for a plain server.
    const std::string& CertificateFile() const { return certificateFile_; }

    // Stops listening and waits for every connection to end: later requests fail to connect.
    void Stop();

    // Every request read so far, in the order they were complete.
    std::vector<SeenRequest> Requests() const;

private:
    struct Tls;

    void AcceptLoop();
    void Serve(int socket);
    Handler CurrentHandler() const;

    Security security_;
    std::unique_ptr<Tls> tls_;
    std::string certificateFile_;
    std::unique_ptr<host_test::TempFolder> folder_;  // the certificate's, with TLS
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    mutable std::mutex lock_;
    Handler handler_;
    std::vector<SeenRequest> requests_;
    std::vector<std::thread> connections_;
    std::thread acceptor_;
};

}  // namespace testing_support
