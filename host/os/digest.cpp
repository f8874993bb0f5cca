/*
 * Computes SHA-256 with one OpenSSL call over input that is already wholly in memory.
 */
#include "host/os/digest.h"

#include <openssl/sha.h>

namespace host {

std::array<std::uint8_t, 32> Sha256(const void* data, std::size_t size) {
    std::array<std::uint8_t, 32> digest{};
    SHA256(static_cast<const unsigned char*>(data), size, digest.data());
    return digest;
}

}  // namespace host
