#pragma once

#include <atomic>
#include <cstdint>
#include <string>

// The internet calls the engine's HTTP client makes, shaped like the Windows internet library and carried out by
// libcurl. A session holds the agent name and the proxy choice; a connection names a host and port; a request is
// one HTTP exchange. All calls block the calling thread (the engine calls them from a worker), and every failure
// sets host::GetLastError to one of the error numbers below.
//
// Unlike the library it stands in for, the checks cannot be switched off: certificates and host names are always
// verified, only http and https are spoken, a redirect is followed only to an https address, and every request
// has a connect time-out and an overall time-out.
namespace host {

class InternetObject;
using HINTERNET = InternetObject*;
using INTERNET_PORT = std::uint16_t;

constexpr std::uint32_t INTERNET_OPEN_TYPE_PRECONFIG = 0;  // proxies from the environment (http_proxy, no_proxy)
constexpr std::uint32_t INTERNET_OPEN_TYPE_DIRECT = 1;     // no proxy

constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
constexpr std::uint32_t INTERNET_SERVICE_HTTP = 3;

constexpr int INTERNET_SCHEME_UNKNOWN = -1;
constexpr int INTERNET_SCHEME_HTTP = 3;
constexpr int INTERNET_SCHEME_HTTPS = 4;

// Request flags. There is no cache: the cache flags are accepted and change nothing.
constexpr std::uint32_t INTERNET_FLAG_RELOAD = 0x80000000u;
constexpr std::uint32_t INTERNET_FLAG_NO_CACHE_WRITE = 0x04000000u;
constexpr std::uint32_t INTERNET_FLAG_SECURE = 0x00800000u;          // https on the connection's port
constexpr std::uint32_t INTERNET_FLAG_PRAGMA_NOCACHE = 0x00000100u;  // sends "Pragma: no-cache"

constexpr std::uint32_t HTTP_ADDREQ_FLAG_ADD = 0x20000000u;
constexpr std::uint32_t HTTP_ADDREQ_FLAG_REPLACE = 0x80000000u;

constexpr std::uint32_t HTTP_QUERY_CONTENT_LENGTH = 5;
constexpr std::uint32_t HTTP_QUERY_STATUS_CODE = 19;
constexpr std::uint32_t HTTP_QUERY_FLAG_NUMBER = 0x20000000u;

// Options, set on a session (inherited by its connections and requests made afterwards), a connection (inherited
// by its requests) or a request before it is sent. The values are 32-bit milliseconds except where noted.
constexpr std::uint32_t INTERNET_OPTION_CONNECT_TIMEOUT = 2;
// This layer's own: the whole exchange, connect to last byte, must end within this time.
constexpr std::uint32_t INTERNET_OPTION_TOTAL_TIMEOUT = 0x10001;
// This layer's own: a PEM file of the only certificates trusted for https (a NUL-terminated path); an empty path
// returns to the system's store.
constexpr std::uint32_t INTERNET_OPTION_TRUSTED_CERTIFICATES = 0x10002;

constexpr std::uint32_t kDefaultConnectTimeoutMs = 15000;
constexpr std::uint32_t kDefaultTotalTimeoutMs = 60000;

constexpr std::uint32_t ERROR_INVALID_HANDLE = 6;
constexpr std::uint32_t ERROR_INVALID_PARAMETER = 87;
constexpr std::uint32_t ERROR_INTERNET_OUT_OF_HANDLES = 12001;
constexpr std::uint32_t ERROR_INTERNET_TIMEOUT = 12002;
constexpr std::uint32_t ERROR_INTERNET_INTERNAL_ERROR = 12004;
constexpr std::uint32_t ERROR_INTERNET_INVALID_URL = 12005;
constexpr std::uint32_t ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
constexpr std::uint32_t ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
constexpr std::uint32_t ERROR_INTERNET_INVALID_OPTION = 12009;
constexpr std::uint32_t ERROR_INTERNET_OPERATION_CANCELLED = 12017;
constexpr std::uint32_t ERROR_INTERNET_INCORRECT_HANDLE_TYPE = 12018;
constexpr std::uint32_t ERROR_INTERNET_CANNOT_CONNECT = 12029;
constexpr std::uint32_t ERROR_INTERNET_CONNECTION_ABORTED = 12030;
constexpr std::uint32_t ERROR_INTERNET_CONNECTION_RESET = 12031;
constexpr std::uint32_t ERROR_HTTP_INVALID_SERVER_RESPONSE = 12152;
constexpr std::uint32_t ERROR_HTTP_REDIRECT_FAILED = 12156;
constexpr std::uint32_t ERROR_INTERNET_SECURE_FAILURE = 12175;

// The parts of an http or https address. port is INTERNET_INVALID_PORT_NUMBER when the address names none;
// urlPath is the path with its query ("/" when the address has no path).
struct URL_COMPONENTS {
    int scheme = INTERNET_SCHEME_UNKNOWN;
    std::string hostName;
    INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER;
    std::string urlPath;
};

// Splits an absolute http or https address. False for any other scheme, a missing host, user information, a
// port that is not 1..65535, or blanks and control bytes anywhere in the address.
bool InternetCrackUrl(const char* url, URL_COMPONENTS* components);

// A session; null only when the system cannot start the transfer library.
HINTERNET InternetOpen(const char* agent, std::uint32_t accessType, const char* proxy, const char* proxyBypass,
                       std::uint32_t flags);
bool InternetSetOption(HINTERNET handle, std::uint32_t option, const void* buffer, std::uint32_t length);

// A connection to server:port of a live session; nothing is sent yet. A port of 0 means the scheme's default.
HINTERNET InternetConnect(HINTERNET session, const char* server, INTERNET_PORT port, const char* userName,
                          const char* password, std::uint32_t service, std::uint32_t flags, std::uintptr_t context);
// A request on a connection: the verb ("GET" or "POST") and the path with its query. Nothing is sent yet.
HINTERNET HttpOpenRequest(HINTERNET connection, const char* verb, const char* objectName, const char* version,
                          const char* referrer, const char* const* acceptTypes, std::uint32_t flags,
                          std::uintptr_t context);
// Adds "Name: value" lines (CRLF separated; length -1u for the text's own length). Refuses lines without a name
// or with bytes that would end a header early.
bool HttpAddRequestHeaders(HINTERNET request, const char* headers, std::uint32_t length, std::uint32_t modifiers);
// Sends the request with the optional body (copied) and waits until the reply's status line and headers have
// come. False when the exchange failed before that (refused, unresolved, time-out, untrusted certificate, a
// redirect that is not followed, cancelled).
bool HttpSendRequest(HINTERNET request, const char* headers, std::uint32_t headersLength, const void* optional,
                     std::uint32_t optionalLength);
// A GET of the address on the session, sent and waited for as HttpSendRequest does.
HINTERNET InternetOpenUrl(HINTERNET session, const char* url, const char* headers, std::uint32_t headersLength,
                          std::uint32_t flags, std::uintptr_t context);

// Waits until reply bytes are there and gives their number; 0 means the reply has ended completely. False when
// the exchange failed (a connection dropped before the announced length, a time-out, cancelled).
bool InternetQueryDataAvailable(HINTERNET request, std::uint32_t* bytesAvailable, std::uint32_t flags,
                                std::uintptr_t context);
// Reads up to toRead reply bytes, waiting for some when none are there; *read 0 at the complete end.
bool InternetReadFile(HINTERNET request, void* buffer, std::uint32_t toRead, std::uint32_t* read);
// HTTP_QUERY_STATUS_CODE or HTTP_QUERY_CONTENT_LENGTH of a sent request: with HTTP_QUERY_FLAG_NUMBER a 32-bit
// number, else its decimal text (NUL-terminated; *bufferLength the size needed when the buffer is short).
bool HttpQueryInfo(HINTERNET request, std::uint32_t infoLevel, void* buffer, std::uint32_t* bufferLength,
                   std::uint32_t* index);

// Closes any handle. A session or connection closed while requests made from it live stays valid for them;
// a closed handle is invalid for every later call (ERROR_INVALID_HANDLE).
bool InternetCloseHandle(HINTERNET handle);

// This layer's own: while *flag reads true, the calling thread's blocking internet calls give up with
// ERROR_INTERNET_OPERATION_CANCELLED within about 50 ms. Null removes it. The flag must outlive its use.
void SetInternetAbortFlag(const std::atomic<bool>* flag);

}  // namespace host
