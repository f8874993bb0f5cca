/*
 * Connects to or adopts a Unix-domain stream socket and wraps it in an object only after checking
 * that the peer runs as the same user. Outgoing bytes pass through a pending string that Send
 * alone flushes, so leftovers wait for the next Send. Sending and receiving share one closed flag;
 * once set, both fail from then on. Nothing here locks, so callers on several threads must
 * serialise their use of one object.
 */
#include "host/os/localsocket.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include "host/os/log.h"

namespace host {

namespace {

// In bytes, 65536: with 60000 queued, a block of 5536 still fits and one of 5537 is dropped.
constexpr std::size_t kMaxPending = 64 * 1024;

// The kernel records these credentials when the connection is set up; the other program does not
// send them. A socket without a peer matches no user and fails as well.
bool PeerIsSameUser(int descriptor) {
    ucred peer{};
    socklen_t length = sizeof peer;
    if (getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
    return peer.uid == geteuid();
}

// Both tests at the end are needed: a local socket may also be of datagram type, and a stream
// socket may also be TCP.
bool IsLocalStreamSocket(int descriptor) {
    struct stat info {};
    if (fstat(descriptor, &info) != 0 || !S_ISSOCK(info.st_mode)) return false;
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length) != 0) return false;
    int type = 0;
    socklen_t typeLength = sizeof type;
    if (getsockopt(descriptor, SOL_SOCKET, SO_TYPE, &type, &typeLength) != 0) return false;
    return address.ss_family == AF_UNIX && type == SOCK_STREAM;
}

void MakeNonBlocking(int descriptor) {
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) | O_NONBLOCK);
    fcntl(descriptor, F_SETFD, fcntl(descriptor, F_GETFD) | FD_CLOEXEC);
}

}  // namespace

std::unique_ptr<LocalSocket> LocalSocket::Connect(const std::string& path) {
    sockaddr_un address{};
    // The >= leaves room for the terminating zero, which the cleared address supplies after the
    // copy.
    if (path.empty() || path.size() >= sizeof address.sun_path) {
        Log("Local socket: '%s' is not a usable socket path", path.c_str());
        return nullptr;
    }
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size());
    const int descriptor = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0) return nullptr;
    if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        Log("Local socket: cannot connect to %s: %s", path.c_str(), std::strerror(errno));
        close(descriptor);
        return nullptr;
    }
    if (!PeerIsSameUser(descriptor)) {
        Log("Local socket: %s belongs to another user; not used", path.c_str());
        close(descriptor);
        return nullptr;
    }
    MakeNonBlocking(descriptor);
    return std::unique_ptr<LocalSocket>(new LocalSocket(descriptor));
}

std::unique_ptr<LocalSocket> LocalSocket::Adopt(int descriptor) {
    if (descriptor < 0 || !IsLocalStreamSocket(descriptor)) {
        Log("Local socket: descriptor %d is not a local stream socket; not used", descriptor);
        return nullptr;
    }
    if (!PeerIsSameUser(descriptor)) {
        Log("Local socket: the peer of descriptor %d is another user or none; not used", descriptor);
        return nullptr;
    }
    MakeNonBlocking(descriptor);
    return std::unique_ptr<LocalSocket>(new LocalSocket(descriptor));
}

LocalSocket::~LocalSocket() { close(mDescriptor); }

void LocalSocket::Flush() {
    while (!mPending.empty() && !mClosed) {
        // MSG_NOSIGNAL turns writing to a vanished peer into an error code instead of a SIGPIPE
        // that could end the process.
        const ssize_t sent = send(mDescriptor, mPending.data(), mPending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            mPending.erase(0, static_cast<std::size_t>(sent));
        } else if (sent < 0 && errno == EINTR) {
            continue;
        } else {
            if (sent < 0 && errno != EAGAIN && errno != EWOULDBLOCK) mClosed = true;
            return;
        }
    }
}

bool LocalSocket::Send(const void* data, std::size_t size) {
    if (mClosed) return false;
    // A block that does not fit is skipped, yet Flush still runs for the older bytes. The result
    // tells only whether the connection lives, not whether the block was queued.
    if (mPending.size() + size <= kMaxPending) mPending.append(static_cast<const char*>(data), size);
    Flush();
    return !mClosed;
}

long LocalSocket::Receive(void* data, std::size_t size) {
    if (mClosed) return -1;
    for (;;) {
        const ssize_t got = recv(mDescriptor, data, size, MSG_DONTWAIT);
        if (got > 0) return static_cast<long>(got);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        // Reached at the peer's end of stream (recv gives 0) and on real errors.
        mClosed = true;
        return -1;
    }
}

}  // namespace host
