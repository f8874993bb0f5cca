/*
 * Carries out one HTTP exchange and feeds the reply to a sink. Perform splits the address, then
 * SendThroughConnection (https or a POST) or OpenUrl (a plain GET) leaves an open request in
 * THandles, from which the status and then the body are read in pieces. Both routes take their
 * session from AcquireSession, which keeps one for the process under a lock and replaces it when a
 * caller hands it back as invalid. The cancelled flag is registered before the first internet call
 * and decides whether a broken exchange counts as stopped or failed.
 */
#include "platform/online/wininettransport.h"

#include <mutex>
#include <vector>

#include "core/base/debuglog.h"
#include "host/os/thread.h"

namespace TS50 {

namespace {

using host::HINTERNET;

constexpr std::uint32_t kChunkBytes = 32768;
constexpr const char* kAgent = "vtlib";

// The process-wide session and the limits last applied to it. Never destroyed: a worker may still use it while
// the process ends.
struct TSharedSession {
    // Guards the fields below, but not the use of the handle: AcquireSession returns it and lets
    // go of the lock before the caller connects.
    std::mutex lock;
    HINTERNET handle = nullptr;
    std::uint32_t connectTimeoutMs = 0;
    std::uint32_t totalTimeoutMs = 0;
    std::string trusted;
    bool limitsApplied = false;
};

TSharedSession& Shared() {
    static auto* session = new TSharedSession();
    return *session;
}

void SetNumberOption(HINTERNET handle, std::uint32_t option, std::uint32_t value) {
    host::InternetSetOption(handle, option, &value, sizeof value);
}

// The session to use, with the exchange's limits applied; a spoiled session (invalid for the last call) is
// closed and replaced first.
HINTERNET AcquireSession(const THttpExchange& exchange, HINTERNET spoiled) {
    TSharedSession& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.lock);
    // Replaces the session only if it is still the one the caller failed with. When two workers
    // fail on the same handle, the first swaps it and the second, finding a different handle here,
    // simply takes the new one.
    if (spoiled && shared.handle == spoiled) {
        host::InternetCloseHandle(shared.handle);
        shared.handle = nullptr;
    }
    if (!shared.handle) {
        shared.handle = host::InternetOpen(kAgent, host::INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        // The options were set on the old handle, so a new one needs them again even if the
        // exchange's limits equal the remembered ones.
        shared.limitsApplied = false;
    }
    // The options are set only when they differ from the last ones applied, so a run of exchanges
    // with equal limits leaves the session alone.
    if (shared.handle &&
        (!shared.limitsApplied || shared.connectTimeoutMs != exchange.connectTimeoutMs ||
         shared.totalTimeoutMs != exchange.totalTimeoutMs || shared.trusted != exchange.trustedCertificates)) {
        if (exchange.connectTimeoutMs)
            SetNumberOption(shared.handle, host::INTERNET_OPTION_CONNECT_TIMEOUT, exchange.connectTimeoutMs);
        if (exchange.totalTimeoutMs)
            SetNumberOption(shared.handle, host::INTERNET_OPTION_TOTAL_TIMEOUT, exchange.totalTimeoutMs);
        // The length passed counts the terminating null, so an empty string is passed as 1 byte.
        host::InternetSetOption(shared.handle, host::INTERNET_OPTION_TRUSTED_CERTIFICATES,
                                exchange.trustedCertificates.c_str(),
                                static_cast<std::uint32_t>(exchange.trustedCertificates.size() + 1));
        shared.connectTimeoutMs = exchange.connectTimeoutMs;
        shared.totalTimeoutMs = exchange.totalTimeoutMs;
        shared.trusted = exchange.trustedCertificates;
        shared.limitsApplied = true;
    }
    return shared.handle;
}

// Closes the handles it holds on every way out, and takes the thread's abort flag off again.
struct THandles {
    // Keeps the address of the flag, not its value, so the flag must outlive this object.
    explicit THandles(const std::atomic<bool>& cancelled) { host::SetInternetAbortFlag(&cancelled); }
    ~THandles() {
        // The request was opened on the connection, so it is closed first.
        if (request) host::InternetCloseHandle(request);
        if (connection) host::InternetCloseHandle(connection);
        host::SetInternetAbortFlag(nullptr);
    }
    HINTERNET connection = nullptr;
    HINTERNET request = nullptr;
};

bool StartsWithNoCase(const std::string& text, const char* prefix) {
    for (std::size_t i = 0; prefix[i]; ++i) {
        if (i >= text.size() || std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    }
    return true;
}

// Connects to the address's host and sends the request through a connection (https, or a plain POST).
bool SendThroughConnection(const THttpExchange& exchange, const host::URL_COMPONENTS& parts, bool secure,
                           THandles& handles) {
    // A port in the address wins; without one the scheme chooses the default.
    const host::INTERNET_PORT port =
        parts.port != host::INTERNET_INVALID_PORT_NUMBER
            ? parts.port
            : (secure ? host::INTERNET_DEFAULT_HTTPS_PORT : host::INTERNET_DEFAULT_HTTP_PORT);
    HINTERNET session = nullptr;
    // Two attempts at most: the first passes a null session and so spoils nothing, the second
    // hands back the one that failed. Only an invalid handle earns the second attempt; other
    // errors leave the loop at once.
    for (int attempt = 0; attempt < 2 && !handles.connection; ++attempt) {
        session = AcquireSession(exchange, session);
        handles.connection = host::InternetConnect(session, parts.hostName.c_str(), port, nullptr, nullptr,
                                                   host::INTERNET_SERVICE_HTTP, 0, 0);
        if (!handles.connection && host::GetLastError() != host::ERROR_INVALID_HANDLE) break;
    }
    // Only a label for the log line below: an https GET is logged as "HTTPS" too.
    const char* path = secure ? "HTTPS" : "POST";
    std::uint32_t flags = host::INTERNET_FLAG_NO_CACHE_WRITE | host::INTERNET_FLAG_PRAGMA_NOCACHE;
    if (secure) flags |= host::INTERNET_FLAG_SECURE;
    if (handles.connection) {
        handles.request = host::HttpOpenRequest(handles.connection, exchange.isPost ? "POST" : "GET",
                                                parts.urlPath.c_str(), nullptr, nullptr, nullptr, flags, 0);
    }
    // A failed connection leaves the request null, so both failures skip the sending and meet at
    // the log line below.
    bool sent = handles.request != nullptr;
    if (sent && exchange.isPost) {
        sent = host::HttpAddRequestHeaders(handles.request, "Content-Type: application/x-www-form-urlencoded",
                                           0xFFFFFFFFu, host::HTTP_ADDREQ_FLAG_ADD);
    }
    if (sent) {
        sent = exchange.isPost ? host::HttpSendRequest(handles.request, nullptr, 0, exchange.body.data(),
                                                       static_cast<std::uint32_t>(exchange.body.size()))
                               : host::HttpSendRequest(handles.request, nullptr, 0, nullptr, 0);
    }
    // A cancelled operation is an expected end and is not logged.
    if (!sent && host::GetLastError() != host::ERROR_INTERNET_OPERATION_CANCELLED)
        DebugOut(TString::Format("Error creating connection (%s) %d", path, static_cast<int>(host::GetLastError())));
    return sent;
}

bool OpenUrl(const THttpExchange& exchange, THandles& handles) {
    const std::uint32_t flags = (exchange.flags & 1) ? host::INTERNET_FLAG_NO_CACHE_WRITE : 0;
    HINTERNET session = nullptr;
    // The same retry as in SendThroughConnection, except that here the opened address is itself
    // the request and handles.connection stays null.
    for (int attempt = 0; attempt < 2 && !handles.request; ++attempt) {
        session = AcquireSession(exchange, session);
        handles.request = host::InternetOpenUrl(session, exchange.url.c_str(), nullptr, 0, flags, 0);
        if (!handles.request && host::GetLastError() != host::ERROR_INVALID_HANDLE) break;
    }
    if (!handles.request && host::GetLastError() != host::ERROR_INTERNET_OPERATION_CANCELLED)
        DebugOut(
            TString::Format("Error creating connection (InternetOpenUrl) %d", static_cast<int>(host::GetLastError())));
    return handles.request != nullptr;
}

}  // namespace

THttpOutcome TWinInetHttpTransport::Perform(const THttpExchange& exchange, THttpReplySink& sink,
                                            const std::atomic<bool>& cancelled) {
    // Declared first so that its destructor closes the handles on each return below.
    THandles handles(cancelled);
    host::URL_COMPONENTS parts;
    if (!host::InternetCrackUrl(exchange.url.c_str(), &parts)) {
        DebugOut(TString::Format("HTTP address refused: %s", EscapeForLog(exchange.url.c_str(), exchange.url.size())));
        return THttpOutcome::kFailed;
    }
    const bool secure = StartsWithNoCase(exchange.url, "https:");
    const bool sent = (secure || exchange.isPost) ? SendThroughConnection(exchange, parts, secure, handles)
                                                  : OpenUrl(exchange, handles);
    // A send that fails after cancellation is reported as stopped, not as an error.
    if (!sent) return cancelled.load() ? THttpOutcome::kStopped : THttpOutcome::kFailed;

    std::uint32_t code = 0;
    std::uint32_t size = sizeof code;
    host::HttpQueryInfo(handles.request, host::HTTP_QUERY_STATUS_CODE | host::HTTP_QUERY_FLAG_NUMBER, &code, &size,
                        nullptr);
    // The sink hears the status before any body data and can refuse the rest by returning false.
    if (!sink.Begin(static_cast<int>(code))) return THttpOutcome::kStopped;

    std::vector<char> scratch(kChunkBytes);
    for (;;) {
        std::uint32_t available = 0;
        if (!host::InternetQueryDataAvailable(handles.request, &available, 0, 0)) break;
        // Nothing more available after a successful query marks the end of the body, the only way
        // to kComplete.
        if (available == 0) return THttpOutcome::kComplete;
        // Reads never exceed the scratch buffer: with 80000 bytes available and full reads, the
        // pieces are 32768, 32768 and 14464. A short read just leaves more for the next turn,
        // while a read of 0 bytes ends the exchange, since available would otherwise never shrink.
        while (available > 0) {
            std::uint32_t read = 0;
            if (!host::InternetReadFile(handles.request, scratch.data(), std::min(available, kChunkBytes), &read) ||
                read == 0)
                return cancelled.load() ? THttpOutcome::kStopped : THttpOutcome::kFailed;
            if (!sink.Write(scratch.data(), read)) return THttpOutcome::kStopped;
            available -= read;
        }
    }
    // Reached only when the query for more data failed. The sink may already hold part of the body
    // by then.
    if (cancelled.load()) return THttpOutcome::kStopped;
    DebugOut(TString::Format("HTTP transfer from %s broke off: error %d",
                             EscapeForLog(exchange.url.c_str(), exchange.url.size()),
                             static_cast<int>(host::GetLastError())));
    return THttpOutcome::kFailed;
}

void InstallWinInetHttpTransport() {
    // Each call of the factory makes a fresh transport, which costs little because the session
    // lives outside the object.
    SetHttpTransportFactory(
        []() -> std::unique_ptr<THttpTransport> { return std::make_unique<TWinInetHttpTransport>(); });
}

// The lock covers only the reading of the handle. The session stays owned here, and a later
// AcquireSession may close it while the caller still holds the value.
HINTERNET GetSharedInternetSession() {
    TSharedSession& shared = Shared();
    std::lock_guard<std::mutex> lock(shared.lock);
    return shared.handle;
}

}  // namespace TS50
