#pragma once

#include <cstddef>
#include <memory>
#include <string>

// A connected local (Unix-domain) stream socket to another program of the same user, used without blocking.
namespace host {

class LocalSocket {
public:
    // Connects to the socket at the path. Null (logged) when it cannot, or when the program listening there runs
    // as another user.
    static std::unique_ptr<LocalSocket> Connect(const std::string& path);
    // Takes over an inherited descriptor. Null (logged) when it is not a connected local socket or its peer runs
    // as another user; the descriptor is then left open as it was.
    static std::unique_ptr<LocalSocket> Adopt(int descriptor);
    ~LocalSocket();
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;

    // Queues the bytes and sends what the socket takes now; the rest goes with later calls. Bytes beyond the
    // queue's bound are dropped whole. False once the peer is gone.
    bool Send(const void* data, std::size_t size);
    // Reads what has arrived, at most size bytes: the count, 0 when nothing waits, -1 once the peer is gone.
    long Receive(void* data, std::size_t size);

private:
    explicit LocalSocket(int descriptor) : mDescriptor(descriptor) {}
    void Flush();

    int mDescriptor;
    std::string mPending;
    bool mClosed = false;
};

}  // namespace host
