/*
 * Sends one form-encoded POST to a loopback port and hands back the status and body, over blocking
 * sockets. Post drives the exchange: it connects, encodes the fields, sends the request, reads one
 * message and closes the descriptor. The helpers share no state and pass only strings and a
 * descriptor along. ReadMessage fits requests and replies alike, since both are a head, a blank
 * line and a body.
 */
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// A plain HTTP/1.1 client for tests (LoopbackHttpServer is the server), on 127.0.0.1 only: one request per
// connection, form-encoded POST bodies, replies with a Content-Length. Small and blocking on purpose.
namespace loopback_http {

// The unsigned loop variable keeps bytes from 0x80 up valid for isalnum and as table indexes. A
// space (0x20) becomes "%20", not '+'.
inline std::string FormEscape(const std::string& value) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : value) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

inline std::string FormUnescape(const std::string& value) {
    std::string out;
    // For "%2B" the two digits give '+', and i skips them. A '%' with fewer than two characters
    // after it stays as it is, so "5%" comes out unchanged.
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '+') {
            out += ' ';
        } else if (value[i] == '%' && i + 2 < value.size()) {
            out += static_cast<char>(std::strtol(value.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

using Fields = std::vector<std::pair<std::string, std::string>>;

// Only values are escaped, so a name must not hold '&', '=', '%' or '+' itself. The pairs a="1 2"
// and b="" give "a=1%202&b=".
inline std::string EncodeForm(const Fields& fields) {
    std::string body;
    for (const auto& f : fields) {
        if (!body.empty()) body += '&';
        body += f.first + '=' + FormEscape(f.second);
    }
    return body;
}

// Splits first and unescapes afterwards, so an escaped '&' or '=' inside a value doesn't cut it.
// Order and repeated names are kept; "a=1&b" gives a="1" and b="".
inline Fields DecodeForm(const std::string& body) {
    Fields fields;
    std::size_t start = 0;
    while (start < body.size()) {
        std::size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        const std::string pair = body.substr(start, end - start);
        const std::size_t eq = pair.find('=');
        fields.emplace_back(FormUnescape(pair.substr(0, eq)),
                            eq == std::string::npos ? std::string() : FormUnescape(pair.substr(eq + 1)));
        start = end + 1;
    }
    return fields;
}

// One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a vanished peer
// into a false result instead of a SIGPIPE.
inline bool SendAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Reads one HTTP message (head and, by its Content-Length, body); false when the peer closes early.
inline bool ReadMessage(int fd, std::string& head, std::string& body) {
    std::string data;
    char buffer[16384];
    std::size_t headEnd;
    // The blank line may be split between two reads, so the search covers all the data so far.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    head = data.substr(0, headEnd);
    // The last read may have brought the start of the body along with the head.
    body = data.substr(headEnd + 4);
    std::size_t length = 0;
    // Starting at the first line break skips the request or status line. The header name is
    // matched in exactly this spelling, 15 characters long.
    for (std::size_t at = 0; (at = head.find("\r\n", at)) != std::string::npos;) {
        at += 2;
        if (head.compare(at, 15, "Content-Length:") == 0) length = std::strtoul(head.c_str() + at + 15, nullptr, 10);
    }
    while (body.size() < length) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0) return false;
        body.append(buffer, static_cast<std::size_t>(n));
    }
    // Cuts off bytes past the announced length; without the header the body ends up empty.
    body.resize(length);
    return true;
}

// The caller owns the returned descriptor and must close it; -1 means no connection.
inline int ConnectLoopback(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct Reply {
    bool ok = false;  // a whole reply arrived
    int status = 0;
    std::string body;
};

// POSTs the form to 127.0.0.1:port at the path and waits for the reply.
inline Reply Post(int port, const std::string& path, const Fields& fields) {
    Reply reply;
    const int fd = ConnectLoopback(port);
    if (fd < 0) return reply;
    const std::string body = EncodeForm(fields);
    const std::string request =
        "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n\r\n" + body;
    std::string head;
    // "HTTP/1.1 " is 9 characters, so the status number starts at offset 9. A failed read can
    // leave part of a body in the reply, so check ok first.
    if (SendAll(fd, request) && ReadMessage(fd, head, reply.body) && head.compare(0, 9, "HTTP/1.1 ") == 0) {
        reply.ok = true;
        reply.status = std::atoi(head.c_str() + 9);
    }
    ::close(fd);
    return reply;
}

}  // namespace loopback_http
