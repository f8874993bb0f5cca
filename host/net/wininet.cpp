/*
 * Carries out blocking HTTP exchanges on libcurl behind opaque handles. Settings flow downwards by
 * copy: a session's options go into its connections, and a connection's options, host and port
 * into its requests, so no child looks at its parent again. Sending builds a Transfer from the
 * request, and that one object then feeds the size, read and header queries. Reply bytes arrive
 * only while a caller waits inside one of these calls, since no background thread drives libcurl.
 * A mutex guards the set of live handles, while the abort flag belongs to each thread.
 */
#include "host/net/wininet.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "host/os/thread.h"

namespace host {

namespace {

// HttpQueryInfo reports this when the reply gave no status code, or no length that fits 32 bits.
constexpr std::uint32_t ERROR_HTTP_HEADER_NOT_FOUND = 12150;
// Goes with a corrected *bufferLength, so the caller can call again with a buffer of that size.
constexpr std::uint32_t ERROR_INSUFFICIENT_BUFFER = 122;
// How long one wait inside a blocking call lasts before the abort flag is looked at again.
constexpr int kPollSliceMs = 50;
constexpr long kMaxRedirects = 5;

// Being thread-local, a flag set on one thread cancels only the waits made on that thread. Null
// means there is nothing to check.
thread_local const std::atomic<bool>* tAbortFlag = nullptr;

// Held by value in every handle. A change on a session or connection reaches only the children
// made after it, and a change on a request counts only until StartTransfer has read it.
struct Options {
    std::uint32_t connectTimeoutMs = kDefaultConnectTimeoutMs;
    std::uint32_t totalTimeoutMs = kDefaultTotalTimeoutMs;
    std::string trustedCertificates;
    std::string agent;
    bool direct = false;
};

// Returns false so that a bool function can set the error and leave in one statement. Functions
// that return a handle call SetLastError themselves.
bool Fail(std::uint32_t error) {
    SetLastError(error);
    return false;
}

// Folds libcurl's finer results into the error numbers callers know. A result not listed here
// becomes ERROR_INTERNET_INTERNAL_ERROR.
std::uint32_t ErrorFor(CURLcode code) {
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return ERROR_INTERNET_TIMEOUT;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return ERROR_INTERNET_NAME_NOT_RESOLVED;
        case CURLE_COULDNT_CONNECT:
            return ERROR_INTERNET_CANNOT_CONNECT;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return ERROR_INTERNET_SECURE_FAILURE;
        // Addresses were checked before sending, so an unsupported scheme can only come from a redirect.
        case CURLE_UNSUPPORTED_PROTOCOL:
        // libcurl gives this once the reply asks for more than kMaxRedirects hops.
        case CURLE_TOO_MANY_REDIRECTS:
            return ERROR_HTTP_REDIRECT_FAILED;
        // The connection ended before the reply was complete, for example after 400 bytes of an
        // announced 1000.
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
            return ERROR_INTERNET_CONNECTION_RESET;
        case CURLE_SEND_ERROR:
            return ERROR_INTERNET_CONNECTION_ABORTED;
        case CURLE_WEIRD_SERVER_REPLY:
            return ERROR_HTTP_INVALID_SERVER_RESPONSE;
        case CURLE_ABORTED_BY_CALLBACK:
            return ERROR_INTERNET_OPERATION_CANCELLED;
        default:
            return ERROR_INTERNET_INTERNAL_ERROR;
    }
}

// Refuses the bytes 0x00 to 0x20 and 0x7f, so a blank, tab or line break cannot split the request
// line or a header. Bytes from 0x80 up pass, and so does an empty text; callers that need content
// check for that themselves.
bool IsPlainText(const char* text) {
    for (const char* p = text; *p; ++p) {
        // Without the cast a byte such as 0xC3 would be negative where char is signed, and would
        // be refused as a control byte.
        const auto c = static_cast<unsigned char>(*p);
        if (c <= 0x20 || c == 0x7f) return false;
    }
    return true;
}

bool EqualsNoCase(const std::string& a, const char* b) {
    const std::size_t n = std::strlen(b);
    if (a.size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        // std::tolower is undefined for negative values other than EOF, hence the casts.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool InitCurlOnce() {
    // The static is initialised once even when several threads arrive together, and a failure is
    // remembered: later calls return false without trying again.
    static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    return ready;
}

}  // namespace

// One exchange in flight: the easy handle runs under a multi handle of its own so that the calls can wait in
// slices and look at the abort flag between them.
struct Transfer {
    // Transfer owns these three raw libcurl pointers and frees them in its destructor, so it must
    // not be copied.
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headerList = nullptr;
    std::string pending;  // reply bytes received and not yet read
    // Offset of the first unread byte in pending. It never passes pending.size(), which keeps the
    // subtraction in Buffered from wrapping.
    std::size_t readPos = 0;
    // Set once libcurl reports the end of the exchange, good or bad; result means something only
    // from then on.
    bool done = false;
    CURLcode result = CURLE_OK;

    // The order matters: the easy handle leaves the multi handle before either is cleaned up, and
    // the header list goes last because libcurl uses it without copying it. The null checks cover
    // a Transfer whose set-up stopped half way.
    ~Transfer() {
        if (multi && easy) curl_multi_remove_handle(multi, easy);
        if (easy) curl_easy_cleanup(easy);
        if (multi) curl_multi_cleanup(multi);
        curl_slist_free_all(headerList);
    }

    std::size_t Buffered() const { return pending.size() - readPos; }

    // libcurl calls this from within curl_multi_perform, so it runs on the waiting thread and
    // needs no lock. It must return the full byte count, since any other number makes libcurl end
    // the transfer with a write error.
    static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* self) {
        auto* transfer = static_cast<Transfer*>(self);
        // Once everything has been read, the buffer starts again from the front, so a long reply
        // does not pile up in memory.
        if (transfer->readPos == transfer->pending.size()) {
            transfer->pending.clear();
            transfer->readPos = 0;
        }
        transfer->pending.append(data, size * count);
        return size * count;
    }

    // Drives the exchange until bytes are buffered or it has ended. False (with the error set) when it failed
    // with nothing left to read, or was cancelled.
    bool WaitForData() {
        // The order of the checks is the contract. The abort flag comes first, so a cancelled
        // thread stops even with bytes waiting. Buffered bytes come before the result, so what
        // arrived ahead of a failure is still delivered: if 100 bytes come and the connection
        // drops, the caller gets those 100 and the following wait reports the error.
        for (;;) {
            if (tAbortFlag && tAbortFlag->load(std::memory_order_acquire))
                return Fail(ERROR_INTERNET_OPERATION_CANCELLED);
            if (Buffered() > 0) return true;
            // True with nothing buffered is how callers learn that the reply has ended completely.
            if (done) return result == CURLE_OK ? true : Fail(ErrorFor(result));
            int running = 0;
            if (curl_multi_perform(multi, &running) != CURLM_OK) return Fail(ERROR_INTERNET_INTERNAL_ERROR);
            int queued = 0;
            // The result of the exchange comes only through this message queue; the return value
            // of curl_multi_perform tells about the multi handle, not about the transfer.
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE) {
                    done = true;
                    result = message->data.result;
                }
            }
            // Goes back to the checks at the top rather than sleeping on news that is already
            // here.
            if (Buffered() > 0 || done) continue;
            // Returns early when a socket has activity, so the slice limits how late a cancel is
            // noticed and does not slow the data down.
            curl_multi_poll(multi, nullptr, 0, kPollSliceMs, nullptr);
        }
    }
};

class InternetObject {
public:
    enum Kind { kSession, kConnection, kRequest };

    // One class serves all three kinds, and kind decides which calls accept the handle. The fields
    // of the other kinds stay at their defaults.
    InternetObject(Kind kind, Options options) : kind(kind), options(std::move(options)) {}

    Kind kind;
    Options options;
    std::string server;
    INTERNET_PORT port = 0;
    // Request only.
    std::string verb;
    std::string url;
    std::vector<std::string> headers;
    std::uint32_t flags = 0;
    // Null until the request is sent, and null again if sending fails. The calls below use it as
    // the mark of a sent request: headers can be added only while it is null, and the reply can be
    // read only when it is set.
    std::unique_ptr<Transfer> transfer;
};

namespace {

// Guards the set and the options of the objects in it. It is not held during network waits, so one
// slow request does not block calls on other handles.
std::mutex gHandlesLock;
std::unordered_set<InternetObject*>& LiveHandles() {
    static auto* handles = new std::unordered_set<InternetObject*>();  // outlives any worker at exit
    return *handles;
}

// The pointer goes into the set before the unique_ptr lets go, so the object is still freed if the
// insertion throws. From then on InternetCloseHandle is what deletes it.
HINTERNET Register(std::unique_ptr<InternetObject> object) {
    std::lock_guard<std::mutex> lock(gHandlesLock);
    LiveHandles().insert(object.get());
    return object.release();
}

// The handle when it is live and of the kind (a session is also accepted where any kind is).
InternetObject* Live(HINTERNET handle, int kind = -1) {
    // The lock covers only the lookup. A thread that works with the returned object relies on no
    // other thread closing that handle until its call is over.
    std::lock_guard<std::mutex> lock(gHandlesLock);
    // Membership is tested by pointer value alone, so a stale handle is turned away without being
    // dereferenced.
    if (!handle || LiveHandles().count(handle) == 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (kind >= 0 && handle->kind != kind) {
        SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
        return nullptr;
    }
    return handle;
}

// Splits the text at CRLF and appends each line to request.headers. Null text adds nothing and
// succeeds, blank lines are skipped, and the last line needs no CRLF. A bad line stops the walk
// with ERROR_INVALID_PARAMETER.
bool AddHeaderLines(InternetObject& request, const char* text, std::uint32_t length) {
    if (!text) return true;
    const std::string all = length == 0xFFFFFFFFu ? std::string(text) : std::string(text, length);
    std::size_t start = 0;
    while (start < all.size()) {
        std::size_t end = all.find("\r\n", start);
        if (end == std::string::npos) end = all.size();
        const std::string line = all.substr(start, end - start);
        // After the last line this lies beyond the end of the text, which ends the loop.
        start = end + 2;
        if (line.empty()) continue;
        const std::size_t colon = line.find(':');
        // A lone CR or LF, or a NUL, would change where the header ends. A blank is refused only
        // before the colon: "Accept: text/html" has its colon at 6 and first blank at 7 and
        // passes, while "Bad Name: x" has its blank at 3 and colon at 8 and fails.
        if (colon == 0 || colon == std::string::npos || line.find_first_of("\r\n", 0) != std::string::npos ||
            line.find('\0') != std::string::npos || line.find_first_of(" \t") < colon)
            return Fail(ERROR_INVALID_PARAMETER);
        request.headers.push_back(line);
    }
    return true;
}

std::string JoinUrl(bool secure, const std::string& server, INTERNET_PORT port, const std::string& path) {
    std::string url = secure ? "https://" : "http://";
    url += server.find(':') != std::string::npos ? "[" + server + "]" : server;
    if (port != INTERNET_INVALID_PORT_NUMBER) url += ":" + std::to_string(port);
    url += path.empty() || path[0] != '/' ? "/" + path : path;
    return url;
}

// Sets up the exchange, hands it to the request and blocks until the first body byte or the end.
// If anything fails, the request is left without a transfer and may be sent again.
bool StartTransfer(InternetObject& request, const void* body, std::uint32_t bodyLength) {
    auto transfer = std::make_unique<Transfer>();
    transfer->easy = curl_easy_init();
    transfer->multi = curl_multi_init();
    if (!transfer->easy || !transfer->multi) return Fail(ERROR_INTERNET_OUT_OF_HANDLES);
    CURL* easy = transfer->easy;
    const Options& options = request.options;
    curl_easy_setopt(easy, CURLOPT_URL, request.url.c_str());
    // Keeps libcurl from using signals for its time-outs, which would be unsafe in a process with
    // several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    // Narrower than the list for the first address: a request may start on http, but a redirect
    // can lead only to https.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 makes libcurl match the certificate against the host name; the peer check above
    // covers only the chain of trust.
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.connectTimeoutMs));
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.totalTimeoutMs));
    if (!options.agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, options.agent.c_str());
    if (options.direct) curl_easy_setopt(easy, CURLOPT_PROXY, "");
    if (!options.trustedCertificates.empty()) {
        // The directory is cleared along with setting the file, because libcurl would otherwise go
        // on accepting certificates from its default directory as well.
        curl_easy_setopt(easy, CURLOPT_CAINFO, options.trustedCertificates.c_str());
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    if (request.verb == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // The size must be set before CURLOPT_COPYPOSTFIELDS, which copies the body at once and
        // uses this length. Otherwise libcurl would measure the body with strlen and cut binary
        // data at its first zero byte.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body ? bodyLength : 0));
        curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body ? static_cast<const char*>(body) : "");
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    // The body goes at once: no waiting for a "100 Continue" that simple servers never send.
    transfer->headerList = curl_slist_append(nullptr, "Expect:");
    if (request.flags & INTERNET_FLAG_PRAGMA_NOCACHE)
        transfer->headerList = curl_slist_append(transfer->headerList, "Pragma: no-cache");
    for (const std::string& line : request.headers)
        transfer->headerList = curl_slist_append(transfer->headerList, line.c_str());
    // Only the pointer is stored, so the list stays in the Transfer for as long as the easy handle
    // lives.
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headerList);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::OnData);
    // The Transfer is on the heap, so this address stays good when ownership moves to the request
    // below.
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer.get());
    if (curl_multi_add_handle(transfer->multi, easy) != CURLM_OK) return Fail(ERROR_INTERNET_INTERNAL_ERROR);
    request.transfer = std::move(transfer);
    // Headers have come once the first body byte is there or the exchange has ended.
    if (!request.transfer->WaitForData()) {
        // The error is kept aside because tearing down the transfer may overwrite the thread's
        // last error.
        const std::uint32_t error = GetLastError();
        request.transfer.reset();
        return Fail(error);
    }
    return true;
}

// What a child handle inherits, copied under the lock: another thread may close the parent at any time.
struct Inherited {
    Options options;
    std::string server;
    INTERNET_PORT port = 0;
};

// Checks that the parent is live and of the wanted kind and copies its settings in one locked
// step. On failure the error is set and *out is left alone.
bool Inherit(HINTERNET parent, int kind, Inherited* out) {
    std::lock_guard<std::mutex> lock(gHandlesLock);
    if (!parent || LiveHandles().count(parent) == 0) return Fail(ERROR_INVALID_HANDLE);
    if (parent->kind != kind) return Fail(ERROR_INTERNET_INCORRECT_HANDLE_TYPE);
    out->options = parent->options;
    out->server = parent->server;
    out->port = parent->port;
    return true;
}

}  // namespace

bool InternetCrackUrl(const char* url, URL_COMPONENTS* components) {
    if (!url || !components) return Fail(ERROR_INVALID_PARAMETER);
    if (!IsPlainText(url)) return Fail(ERROR_INTERNET_INVALID_URL);
    const std::string text(url);
    const std::size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos) return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    const std::string scheme = text.substr(0, schemeEnd);
    URL_COMPONENTS parts;
    if (EqualsNoCase(scheme, "http")) {
        parts.scheme = INTERNET_SCHEME_HTTP;
    } else if (EqualsNoCase(scheme, "https")) {
        parts.scheme = INTERNET_SCHEME_HTTPS;
    } else {
        return Fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
    }
    const std::size_t hostStart = schemeEnd + 3;
    std::size_t hostEnd = text.find_first_of("/?#", hostStart);
    if (hostEnd == std::string::npos) hostEnd = text.size();
    const std::string authority = text.substr(hostStart, hostEnd - hostStart);
    if (authority.empty() || authority.find('@') != std::string::npos) return Fail(ERROR_INTERNET_INVALID_URL);
    std::string host = authority;
    std::string port;
    // An IPv6 address holds colons of its own, so its port is looked for only after the closing
    // bracket. The host is stored without brackets: "[::1]:80" gives "::1" and 80.
    if (authority[0] == '[') {
        const std::size_t close = authority.find(']');
        if (close == std::string::npos) return Fail(ERROR_INTERNET_INVALID_URL);
        host = authority.substr(1, close - 1);
        const std::string rest = authority.substr(close + 1);
        if (!rest.empty()) {
            if (rest[0] != ':') return Fail(ERROR_INTERNET_INVALID_URL);
            port = rest.substr(1);
        }
    } else if (const std::size_t colon = authority.find(':'); colon != std::string::npos) {
        host = authority.substr(0, colon);
        port = authority.substr(colon + 1);
    }
    if (host.empty()) return Fail(ERROR_INTERNET_INVALID_URL);
    if (!port.empty()) {
        // Five digits at most and nothing but digits, so std::stoul can neither throw nor
        // overflow; 99999 gets through here and is caught by the range check.
        if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos)
            return Fail(ERROR_INTERNET_INVALID_URL);
        const unsigned long number = std::stoul(port);
        if (number == 0 || number > 65535) return Fail(ERROR_INTERNET_INVALID_URL);
        parts.port = static_cast<INTERNET_PORT>(number);
    }
    parts.hostName = host;
    std::string path = text.substr(hostEnd);
    // A fragment is never sent to a server, so it is dropped. With no '#' the find gives npos and
    // the whole path stays.
    path = path.substr(0, path.find('#'));
    parts.urlPath = path.empty() || path[0] != '/' ? "/" + path : path;
    *components = parts;
    return true;
}

HINTERNET InternetOpen(const char* agent, std::uint32_t accessType, const char* proxy, const char* proxyBypass,
                       std::uint32_t flags) {
    // libcurl must be initialised before any handle is made. Every other handle descends from a
    // session, so checking here covers them all.
    if (!InitCurlOnce()) {
        SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
        return nullptr;
    }
    Options options;
    options.agent = agent ? agent : "";
    options.direct = accessType == INTERNET_OPEN_TYPE_DIRECT;
    return Register(std::make_unique<InternetObject>(InternetObject::kSession, options));
}

bool InternetSetOption(HINTERNET handle, std::uint32_t option, const void* buffer, std::uint32_t length) {
    // Held for the whole call, since Inherit may be copying these options on another thread.
    std::lock_guard<std::mutex> lock(gHandlesLock);
    if (!handle || LiveHandles().count(handle) == 0) return Fail(ERROR_INVALID_HANDLE);
    Options& options = handle->options;
    switch (option) {
        case INTERNET_OPTION_CONNECT_TIMEOUT:
        case INTERNET_OPTION_TOTAL_TIMEOUT: {
            if (!buffer || length < sizeof(std::uint32_t)) return Fail(ERROR_INVALID_PARAMETER);
            std::uint32_t value = 0;
            // Copied bytewise, so the caller's buffer needs no particular alignment.
            std::memcpy(&value, buffer, sizeof value);
            // Zero is refused because libcurl takes it as "no overall limit" or "the default
            // connect limit", not as a time.
            if (value == 0) return Fail(ERROR_INVALID_PARAMETER);
            (option == INTERNET_OPTION_CONNECT_TIMEOUT ? options.connectTimeoutMs : options.totalTimeoutMs) = value;
            return true;
        }
        case INTERNET_OPTION_TRUSTED_CERTIFICATES:
            // The path is read up to its NUL and length is not consulted. A null buffer clears the
            // setting.
            options.trustedCertificates = buffer ? std::string(static_cast<const char*>(buffer)) : std::string();
            return true;
        default:
            return Fail(ERROR_INTERNET_INVALID_OPTION);
    }
}

HINTERNET InternetConnect(HINTERNET session, const char* server, INTERNET_PORT port, const char* userName,
                          const char* password, std::uint32_t service, std::uint32_t flags, std::uintptr_t context) {
    Inherited parent;
    if (!Inherit(session, InternetObject::kSession, &parent)) return nullptr;
    // The server goes into the URL later, so blanks and control bytes are stopped here.
    if (!server || !*server || !IsPlainText(server) || service != INTERNET_SERVICE_HTTP) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto connection = std::make_unique<InternetObject>(InternetObject::kConnection, parent.options);
    connection->server = server;
    connection->port = port;
    return Register(std::move(connection));
}

HINTERNET HttpOpenRequest(HINTERNET connection, const char* verb, const char* objectName, const char* version,
                          const char* referrer, const char* const* acceptTypes, std::uint32_t flags,
                          std::uintptr_t context) {
    Inherited parent;
    if (!Inherit(connection, InternetObject::kConnection, &parent)) return nullptr;
    const std::string method = verb ? verb : "GET";
    const std::string path = objectName ? objectName : "/";
    // Verbs are compared exactly, so "get" is refused. A null verb has already become GET and a
    // null path "/".
    if ((method != "GET" && method != "POST") || !IsPlainText(path.c_str())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto request = std::make_unique<InternetObject>(InternetObject::kRequest, parent.options);
    request->verb = method;
    request->flags = flags;
    // The flag alone picks the scheme, not the port: port 443 without INTERNET_FLAG_SECURE still
    // gives an http address.
    request->url = JoinUrl((flags & INTERNET_FLAG_SECURE) != 0, parent.server, parent.port, path);
    return Register(std::move(request));
}

bool HttpAddRequestHeaders(HINTERNET request, const char* headers, std::uint32_t length, std::uint32_t modifiers) {
    InternetObject* object = Live(request, InternetObject::kRequest);
    if (!object) return false;
    // The header list was handed to libcurl when the request was sent, so a later line could not
    // take effect.
    if (object->transfer) return Fail(ERROR_INVALID_PARAMETER);
    return AddHeaderLines(*object, headers, length);
}

bool HttpSendRequest(HINTERNET request, const char* headers, std::uint32_t headersLength, const void* optional,
                     std::uint32_t optionalLength) {
    InternetObject* object = Live(request, InternetObject::kRequest);
    if (!object) return false;
    // A request carries one exchange; a second needs a new request handle.
    if (object->transfer) return Fail(ERROR_INVALID_PARAMETER);
    if (!AddHeaderLines(*object, headers, headersLength)) return false;
    return StartTransfer(*object, optional, optionalLength);
}

HINTERNET InternetOpenUrl(HINTERNET session, const char* url, const char* headers, std::uint32_t headersLength,
                          std::uint32_t flags, std::uintptr_t context) {
    Inherited parent;
    if (!Inherit(session, InternetObject::kSession, &parent)) return nullptr;
    URL_COMPONENTS parts;
    if (!InternetCrackUrl(url, &parts)) return nullptr;
    auto request = std::make_unique<InternetObject>(InternetObject::kRequest, parent.options);
    request->verb = "GET";
    request->flags = flags;
    // The scheme comes from the address itself, so INTERNET_FLAG_SECURE in flags does not alter
    // it.
    request->url = JoinUrl(parts.scheme == INTERNET_SCHEME_HTTPS, parts.hostName, parts.port, parts.urlPath);
    // The request is registered only after it has been sent successfully. Until then the
    // unique_ptr owns it, so a failure frees the request and its transfer and leaves no handle to
    // close.
    if (!AddHeaderLines(*request, headers, headersLength) || !StartTransfer(*request, nullptr, 0)) return nullptr;
    return Register(std::move(request));
}

bool InternetQueryDataAvailable(HINTERNET request, std::uint32_t* bytesAvailable, std::uint32_t flags,
                                std::uintptr_t context) {
    InternetObject* object = Live(request, InternetObject::kRequest);
    if (!object) return false;
    if (!object->transfer || !bytesAvailable) return Fail(ERROR_INVALID_PARAMETER);
    if (!object->transfer->WaitForData()) return false;
    // Counts what is buffered now, not what is left of the reply, so callers go on asking until
    // they get 0.
    const std::size_t buffered = object->transfer->Buffered();
    *bytesAvailable = buffered > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<std::uint32_t>(buffered);
    return true;
}

bool InternetReadFile(HINTERNET request, void* buffer, std::uint32_t toRead, std::uint32_t* read) {
    InternetObject* object = Live(request, InternetObject::kRequest);
    if (!object) return false;
    if (!object->transfer || !read || (!buffer && toRead > 0)) return Fail(ERROR_INVALID_PARAMETER);
    *read = 0;
    Transfer& transfer = *object->transfer;
    // A read of zero bytes returns at once without waiting, so its *read of 0 does not mean the
    // end of the reply.
    if (toRead == 0) return true;
    if (!transfer.WaitForData()) return false;
    // Hands out what is there rather than waiting to fill the buffer. With 300 bytes buffered and
    // toRead 128, three calls give 128, 128 and 44.
    const std::size_t count = std::min<std::size_t>(toRead, transfer.Buffered());
    if (count > 0) std::memcpy(buffer, transfer.pending.data() + transfer.readPos, count);
    transfer.readPos += count;
    *read = static_cast<std::uint32_t>(count);
    return true;
}

bool HttpQueryInfo(HINTERNET request, std::uint32_t infoLevel, void* buffer, std::uint32_t* bufferLength,
                   std::uint32_t* index) {
    InternetObject* object = Live(request, InternetObject::kRequest);
    if (!object) return false;
    if (!object->transfer || !buffer || !bufferLength) return Fail(ERROR_INVALID_PARAMETER);
    long long value = 0;
    // The number flag only chooses the output form, so it is masked off before the query is
    // picked.
    switch (infoLevel & ~HTTP_QUERY_FLAG_NUMBER) {
        case HTTP_QUERY_STATUS_CODE: {
            long code = 0;
            curl_easy_getinfo(object->transfer->easy, CURLINFO_RESPONSE_CODE, &code);
            // libcurl gives 0 when no status line has been received.
            if (code <= 0) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
            value = code;
            break;
        }
        case HTTP_QUERY_CONTENT_LENGTH: {
            curl_off_t length = -1;
            curl_easy_getinfo(object->transfer->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            // libcurl gives -1 when the length was not announced, as with a chunked reply. A
            // length above 32 bits is refused rather than cut short.
            if (length < 0 || length > 0xFFFFFFFFll) return Fail(ERROR_HTTP_HEADER_NOT_FOUND);
            value = length;
            break;
        }
        default:
            return Fail(ERROR_INVALID_PARAMETER);
    }
    if (infoLevel & HTTP_QUERY_FLAG_NUMBER) {
        if (*bufferLength < sizeof(std::uint32_t)) {
            *bufferLength = sizeof(std::uint32_t);
            return Fail(ERROR_INSUFFICIENT_BUFFER);
        }
        const auto number = static_cast<std::uint32_t>(value);
        std::memcpy(buffer, &number, sizeof number);
        *bufferLength = sizeof number;
        return true;
    }
    const std::string text = std::to_string(value);
    // The size asked for includes the NUL, while the length given on success does not: status 200
    // needs 4 bytes and then reports 3.
    if (*bufferLength < text.size() + 1) {
        *bufferLength = static_cast<std::uint32_t>(text.size() + 1);
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *bufferLength = static_cast<std::uint32_t>(text.size());
    return true;
}

bool InternetCloseHandle(HINTERNET handle) {
    {
        std::lock_guard<std::mutex> lock(gHandlesLock);
        // Erasing under the lock means that of two threads closing the same handle only one goes
        // on to delete it; the other gets ERROR_INVALID_HANDLE.
        if (!handle || LiveHandles().erase(handle) == 0) return Fail(ERROR_INVALID_HANDLE);
    }
    // Done after the lock is released, since closing a transfer's connection can take time and
    // other handles should not wait for it.
    delete handle;
    return true;
}

// Only the pointer is kept, and it applies to the calling thread. It must be set on the thread
// that makes the blocking calls, not on the one that cancels them.
void SetInternetAbortFlag(const std::atomic<bool>* flag) { tAbortFlag = flag; }

}  // namespace host
