/*
 * Runs a scriptable HTTP server on loopback, with or without TLS, and records the requests it has
 * read whole. The constructor readies the certificate and the listening socket, then starts the
 * accept thread, which gives each client a thread running Serve: read, record, ask the handler,
 * answer. lock_ guards the handler, the request list and the connection threads, while the atomic
 * stopping_ is rechecked by the polling loops. Stop sets that flag, joins the acceptor, then the
 * connections, and closes the listener last.
 */
#include "tests/support/loopbackhttpserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "tests/host/os/tempfolder.h"

namespace testing_support {

namespace {

// The longest a single poll sleeps before stopping_ is looked at again, and so roughly how late an
// idle thread notices Stop.
constexpr int kSliceMs = 20;
constexpr std::size_t kMaxRequestBytes = 8u << 20;

const char* ReasonFor(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 204:
            return "No Content";
        case 301:
            return "Moved Permanently";
        case 302:
            return "Found";
        case 404:
            return "Not Found";
        case 500:
            return "Internal Server Error";
        case 502:
            return "Bad Gateway";
        // A status not listed still gets a word, so the status line keeps its three parts.
        default:
            return "Status";
    }
}

std::string Lowered(std::string text) {
    // tolower is undefined for negative values, which a plain char may hold, hence the inner cast.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Makes a P-256 key and a self-signed certificate for 127.0.0.1, valid for a day.
void MakeCertificate(EVP_PKEY** keyOut, X509** certificateOut) {
    EVP_PKEY* key = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    X509* certificate = X509_new();
    if (!key || !certificate) throw std::runtime_error("test certificate: key or certificate not made");
    // The version field counts from zero, so 2 means X.509 v3, the version that allows the
    // extensions added below.
    X509_set_version(certificate, 2);
    // The mask and the added 1 keep the serial number above zero.
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), static_cast<long>(std::rand() & 0x7fffffff) + 1);
    // Starting an hour in the past lets a client whose clock runs a little behind accept the
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(certificate), -3600);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 24 * 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1,
                               0);
    // The issuer equals the subject, as a self-signed certificate needs.
    X509_set_issuer_name(certificate, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    // Clients match an IP address against the "IP:" entry of the alternative names. CA:TRUE lets
    // the certificate act as its own trust anchor.
    for (const auto& [nid, value] :
         {std::pair{NID_subject_alt_name, "IP:127.0.0.1"}, std::pair{NID_basic_constraints, "critical,CA:TRUE"}}) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
        // X509_add_ext stores a copy, so the extension is still ours to free; -1 appends it.
        X509_add_ext(certificate, extension, -1);
        X509_EXTENSION_free(extension);
    }
    // Signing comes last because the signature covers everything set above. After this the caller
    // owns both objects and must free them.
    if (X509_sign(certificate, key, EVP_sha256()) <= 0) throw std::runtime_error("test certificate not signed");
    *keyOut = key;
    *certificateOut = certificate;
}

}  // namespace

struct LoopbackHttpServer::Tls {
    SSL_CTX* context = nullptr;
    ~Tls() { SSL_CTX_free(context); }
};

// One connection's byte stream, plain or TLS, reading in slices so that a stopping server is noticed.
class Stream {
public:
    // Takes over the socket and the SSL object, which may be null for a plain connection. The
    // stopping flag is held by reference and must outlive the stream.
    Stream(int socket, SSL* ssl, const std::atomic<bool>& stopping) : socket_(socket), ssl_(ssl), stopping_(stopping) {}
    ~Stream() {
        if (ssl_) SSL_free(ssl_);
        close(socket_);
    }

    bool WaitReadable() {
        while (!stopping_.load()) {
            // OpenSSL may already hold decrypted bytes that it took off the socket. poll can't see
            // those, so without this check the wait could go on with data at hand.
            if (ssl_ && SSL_pending(ssl_) > 0) return true;
            pollfd entry{socket_, POLLIN, 0};
            // A hangup or an error also counts as readable; the read that follows then reports the
            // end.
            if (poll(&entry, 1, kSliceMs) > 0) return true;
        }
        return false;
    }

    // Up to size bytes; 0 at the end or on failure.
    std::size_t Read(char* buffer, std::size_t size) {
        for (;;) {
            if (!WaitReadable()) return 0;
            if (!ssl_) {
                const ssize_t got = recv(socket_, buffer, size, 0);
                return got > 0 ? static_cast<std::size_t>(got) : 0;
            }
            const int got = SSL_read(ssl_, buffer, static_cast<int>(size));
            if (got > 0) return static_cast<std::size_t>(got);
            const int error = SSL_get_error(ssl_, got);
            // These two codes mean that no application bytes are ready yet though the connection
            // stands, so the loop waits again instead of reporting the end.
            if (error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) return 0;
        }
    }

    bool Write(const std::string& bytes) {
        std::size_t sent = 0;
        while (sent < bytes.size()) {
            // The plain path suppresses SIGPIPE by flag. SSL_write has no such flag and relies on
            // the signal being blocked in Serve.
            const ssize_t put = ssl_ ? SSL_write(ssl_, bytes.data() + sent, static_cast<int>(bytes.size() - sent))
                                     : send(socket_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (put <= 0) return false;
            sent += static_cast<std::size_t>(put);
        }
        return true;
    }

    void StallUntilStopped() {
        while (!stopping_.load()) {
            // Asks only for the peer's closing, not for data, so unread bytes don't wake it. A
            // client that gives up thus frees the thread before the server stops.
            pollfd entry{socket_, POLLRDHUP, 0};
            if (poll(&entry, 1, kSliceMs) > 0 && (entry.revents & (POLLRDHUP | POLLHUP | POLLERR))) return;
        }
    }

private:
    int socket_;
    SSL* ssl_;
    const std::atomic<bool>& stopping_;
};

LoopbackHttpServer::LoopbackHttpServer(Security security) : security_(security) {
    // Requests to this server must never go through a proxy from the environment.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    // Both spellings are set because HTTP clients differ in which one they read.
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    handler_ = [](const SeenRequest&) {
        PlannedReply reply;
        reply.body = "ok";
        return reply;
    };
    if (security_ == Security::kTls) {
        EVP_PKEY* key = nullptr;
        X509* certificate = nullptr;
        MakeCertificate(&key, &certificate);
        tls_ = std::make_unique<Tls>();
        tls_->context = SSL_CTX_new(TLS_server_method());
        // The context takes its own references to the certificate and the key, so both can be
        // freed below.
        SSL_CTX_use_certificate(tls_->context, certificate);
        SSL_CTX_use_PrivateKey(tls_->context, key);
        folder_ = std::make_unique<host_test::TempFolder>();
        certificateFile_ = *folder_ / "server.pem";
        if (FILE* file = std::fopen(certificateFile_.c_str(), "w")) {
            PEM_write_X509(file, certificate);
            std::fclose(file);
        }
        X509_free(certificate);
        EVP_PKEY_free(key);
    }
    listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The zeroed address leaves the port at 0, which makes the kernel pick a free one; getsockname
    // then tells which.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener_ < 0 || bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener_, 64) != 0 || getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("loopback server: no listening socket");
    port_ = ntohs(address.sin_port);
    // Started last, because the new thread uses the listener and the handler at once.
    acceptor_ = std::thread(&LoopbackHttpServer::AcceptLoop, this);
}

LoopbackHttpServer::~LoopbackHttpServer() { Stop(); }

void LoopbackHttpServer::Stop() {
    // The first call does the work and a later one, such as the destructor's after an explicit
    // Stop, returns at once. Don't call it from a handler: it would join the thread it runs on.
    if (stopping_.exchange(true)) return;
    // Only the acceptor adds connection threads, so once it has ended the list is final.
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(lock_);
        // The threads are joined without the lock, since they take it themselves to record a
        // request and fetch the handler; holding it here would deadlock.
        connections.swap(connections_);
    }
    for (std::thread& connection : connections) connection.join();
    if (listener_ >= 0) close(listener_);
    listener_ = -1;
    folder_.reset();
}

void LoopbackHttpServer::SetHandler(Handler handler) {
    std::lock_guard<std::mutex> lock(lock_);
    handler_ = std::move(handler);
}

// Returns a copy so that the handler runs outside the lock. It may then call SetHandler or
// Requests itself, and slow handlers don't hold up other connections. Several threads can run it
// at once, so state it shares needs its own guarding.
LoopbackHttpServer::Handler LoopbackHttpServer::CurrentHandler() const {
    std::lock_guard<std::mutex> lock(lock_);
    return handler_;
}

std::string LoopbackHttpServer::BaseUrl() const {
    return std::string(security_ == Security::kTls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::vector<SeenRequest> LoopbackHttpServer::Requests() const {
    std::lock_guard<std::mutex> lock(lock_);
    return requests_;
}

void LoopbackHttpServer::AcceptLoop() {
    while (!stopping_.load()) {
        pollfd entry{listener_, POLLIN, 0};
        if (poll(&entry, 1, kSliceMs) <= 0) continue;
        const int socket = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) continue;
        std::lock_guard<std::mutex> lock(lock_);
        // A finished thread stays in the list until Stop joins it.
        connections_.emplace_back(&LoopbackHttpServer::Serve, this, socket);
    }
}

void LoopbackHttpServer::Serve(int socket) {
    // OpenSSL writes to the socket with plain write(): to a client that has gone (one that refused the
    // certificate closes during the handshake) that must fail with EPIPE in this thread, not end the test process
    // with SIGPIPE. The signal is synchronous, so blocked here it only stays pending until the thread ends.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
    SSL* ssl = nullptr;
    if (tls_) {
        ssl = SSL_new(tls_->context);
        SSL_set_fd(ssl, socket);
    }
    // Built before the handshake so that each return below frees the SSL object and closes the
    // socket.
    Stream stream(socket, ssl, stopping_);
    // A refused handshake (a client that does not trust the certificate) ends the connection here.
    if (ssl) {
        for (;;) {
            const int done = SSL_accept(ssl);
            if (done == 1) break;
            const int error = SSL_get_error(ssl, done);
            if ((error != SSL_ERROR_WANT_READ && error != SSL_ERROR_WANT_WRITE) || !stream.WaitReadable()) return;
        }
    }

    std::string received;
    std::size_t headerEnd = std::string::npos;
    char buffer[16384];
    while ((headerEnd = received.find("\r\n\r\n")) == std::string::npos) {
        const std::size_t got = stream.Read(buffer, sizeof buffer);
        // The size limit applies while the head is still incomplete.
        if (got == 0 || received.size() > kMaxRequestBytes) return;
        received.append(buffer, got);
    }
    SeenRequest request;
    const std::string head = received.substr(0, headerEnd);
    std::size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const std::size_t firstBlank = requestLine.find(' ');
    // For "GET /a?b=1 HTTP/1.1" the blanks are at 3 and 10, so the target is the 6 characters from
    // 4 on.
    const std::size_t secondBlank = requestLine.find(' ', firstBlank + 1);
    request.method = requestLine.substr(0, firstBlank);
    request.target = requestLine.substr(firstBlank + 1, secondBlank - firstBlank - 1);
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
        const std::size_t start = lineEnd + 2;
        // The head was cut before its blank line, so the last header has no line break after it;
        // the search then gives npos, the line runs to the end and the loop stops.
        lineEnd = head.find("\r\n", start);
        const std::string line = head.substr(start, lineEnd == std::string::npos ? std::string::npos : lineEnd - start);
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        const std::size_t valueStart = line.find_first_not_of(' ', colon + 1);
        // A repeated header keeps only its last value.
        request.headers[Lowered(line.substr(0, colon))] =
            valueStart == std::string::npos ? std::string() : line.substr(valueStart);
    }
    const auto length = request.headers.find("content-length");
    const std::size_t bodyLength = length == request.headers.end() ? 0 : std::stoul(length->second);
    request.body = received.substr(headerEnd + 4);
    while (request.body.size() < bodyLength) {
        const std::size_t got = stream.Read(buffer, sizeof buffer);
        // A request whose body breaks off is neither recorded nor answered.
        if (got == 0) return;
        request.body.append(buffer, got);
    }
    {
        std::lock_guard<std::mutex> lock(lock_);
        // Recorded before the handler runs, so a client that has its reply can count on Requests
        // holding the request.
        requests_.push_back(request);
    }

    const PlannedReply reply = CurrentHandler()(request);
    if (reply.ending == PlannedReply::Ending::kStall) {
        stream.StallUntilStopped();
        return;
    }
    std::string out = "HTTP/1.1 " + std::to_string(reply.status) + " " + ReasonFor(reply.status) + "\r\n";
    for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
    // Announces the full length even when half is sent: a body of 5 bytes dropped halfway says 5
    // and carries 2, which lets the client see the cut.
    out += "Content-Length: " + std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
    out +=
        reply.ending == PlannedReply::Ending::kDropHalfway ? reply.body.substr(0, reply.body.size() / 2) : reply.body;
    stream.Write(out);
    // Only a whole reply ends with the TLS closing message; a dropped one just loses its
    // connection.
    if (ssl && reply.ending == PlannedReply::Ending::kWhole) SSL_shutdown(ssl);
}

}  // namespace testing_support
