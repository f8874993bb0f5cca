#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace TS50 {

// One HTTP exchange as the engine's HTTP client hands it to the platform: plain copies, owned by the worker.
struct THttpExchange {
    std::string url;
    bool isPost = false;
    std::string body;  // the form body of a POST
    int flags = 0;     // bit 0: keep the reply out of any cache
    std::uint32_t connectTimeoutMs = 0;
    std::uint32_t totalTimeoutMs = 0;
    std::string trustedCertificates;  // a PEM file of the only trusted certificates; empty: the system's
};

// Where a transport delivers the reply. Called on the worker thread only.
class THttpReplySink {
public:
    virtual ~THttpReplySink() = default;
    // The reply's status line has come; false stops the exchange before any byte of the body.
    virtual bool Begin(int httpCode) = 0;
    // The next bytes of the body; false stops the exchange.
    virtual bool Write(const char* bytes, std::size_t count) = 0;
};

enum class THttpOutcome {
    kComplete,  // the whole reply reached the sink
    kFailed,    // no connection, refused, untrusted, timed out, or the reply broke off (logged by the transport)
    kStopped,   // the sink refused more, or the exchange was cancelled
};

// The platform's side of an HTTP exchange (connection, TLS, proxies, the wire). One object serves one exchange,
// on the worker thread that runs it; it never calls back into the client other than through the sink.
class THttpTransport {
public:
    virtual ~THttpTransport() = default;
    // Runs the exchange to its end on the calling thread. Checks *cancelled while it waits and gives up soon
    // after it reads true. The object must not be used again afterwards.
    virtual THttpOutcome Perform(const THttpExchange& exchange, THttpReplySink& sink,
                                 const std::atomic<bool>& cancelled) = 0;
};

// The platform's start-up installs the factory; without one every request fails with a log line.
using THttpTransportFactory = std::unique_ptr<THttpTransport> (*)();
void SetHttpTransportFactory(THttpTransportFactory factory);
// A new transport from the installed factory, null when none is installed. Main thread.
std::unique_ptr<THttpTransport> NewHttpTransport();

}  // namespace TS50
