#pragma once

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace TS50 {

// The fuzzer's bytes with the checksum of every whole Ogg page in them set. A mutation almost always breaks a page's
// checksum, and such a page is dropped before any decoder sees it: with the checksums mended, mutated headers and
// packets reach the code under test.
inline std::vector<std::uint8_t> WithOggPageChecksums(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    constexpr std::size_t kFixedHeader = 27;
    std::size_t at = 0;
    while (at + kFixedHeader <= bytes.size()) {
        if (std::memcmp(&bytes[at], "OggS", 4) != 0) {
            ++at;
            continue;
        }
        const std::size_t headerLength = kFixedHeader + bytes[at + 26];
        if (at + headerLength > bytes.size()) break;
        std::size_t bodyLength = 0;
        for (std::size_t i = kFixedHeader; i < headerLength; ++i) bodyLength += bytes[at + i];
        if (at + headerLength + bodyLength > bytes.size()) break;
        ogg_page page{&bytes[at], static_cast<long>(headerLength), &bytes[at + headerLength],
                      static_cast<long>(bodyLength)};
        ogg_page_checksum_set(&page);
        at += headerLength + bodyLength;
    }
    return bytes;
}

}  // namespace TS50
