/*
 * Builds a random GUID by filling it with kernel random bytes and then overwriting the version and
 * variant bits. CoCreateGuid turns to ReadGetrandom only when ReadUrandom fails. Both readers
 * continue after short reads and signals, and succeed only once the full size is there.
 */
#include "host/os/guid.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "host/os/log.h"

namespace host {

namespace {

// CoCreateGuid copies raw bytes over the whole struct, which relies on there being no padding.
static_assert(sizeof(GUID) == 16, "GUID must be 16 bytes");

bool ReadUrandom(unsigned char* out, std::size_t size) {
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, out + done, size - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            break;
        }
    }
    ::close(fd);
    return done == size;
}

// For a process that cannot open the device (no /dev in a sandbox): the same kernel source without a file.
bool ReadGetrandom(unsigned char* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::getrandom(out + done, size - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace

HRESULT CoCreateGuid(GUID* guid) {
    if (!guid) return E_POINTER;
    unsigned char bytes[sizeof(GUID)];
    // The second reader starts again from the first byte, so a partial fill by the first does not
    // matter.
    if (!ReadUrandom(bytes, sizeof bytes) && !ReadGetrandom(bytes, sizeof bytes)) {
        Log("Guid: no random bytes from the system: %s", std::strerror(errno));
        std::memset(guid, 0, sizeof *guid);
        return E_FAIL;
    }
    std::memcpy(guid, bytes, sizeof *guid);
    // Only the top bits change: a Data3 of 0xABCD becomes 0x4BCD, and a Data4[0] of 0xFF becomes
    // 0xBF.
    guid->Data3 = static_cast<std::uint16_t>((guid->Data3 & 0x0FFFu) | 0x4000u);   // version 4: random
    guid->Data4[0] = static_cast<std::uint8_t>((guid->Data4[0] & 0x3Fu) | 0x80u);  // the standard variant
    return S_OK;
}

}  // namespace host
