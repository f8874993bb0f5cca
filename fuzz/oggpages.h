#pragma once

#include <ogg/ogg.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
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

// A packet list: the form a target takes when the packets, not the pages, are what it fuzzes. Mending checksums
// does not let a mutation that inserts or drops bytes through (the page's lacing no longer matches its body), so
// the target rebuilds whole, valid pages around the packets. Each packet is a record: a control byte, with
// kPacketGranule an eight-byte granule position (little-endian; else -1), a two-byte length (little-endian; at the
// end of the input, fewer bytes are taken) and the packet's bytes.
constexpr std::uint8_t kPacketSecondStream = 1;  // the packet belongs to the second logical stream, else the first
constexpr std::uint8_t kPacketEndsPage = 2;      // the page is closed after the packet
constexpr std::uint8_t kPacketEndsStream = 4;    // the packet is its stream's last
constexpr std::uint8_t kPacketHole = 8;          // a page number of its stream is skipped after it
constexpr std::uint8_t kPacketGranule = 16;      // a granule position follows the control byte

// Calls visit(control, granule, bytes, length) for each record of a packet list, in order.
template <class Visit>
void ForEachPacket(const std::uint8_t* data, std::size_t size, Visit visit) {
    std::size_t at = 0;
    while (at < size) {
        const std::uint8_t control = data[at++];
        std::int64_t granule = -1;
        if (control & kPacketGranule) {
            if (size - at < 8) return;
            std::uint64_t value = 0;
            for (int i = 0; i < 8; ++i) value |= std::uint64_t{data[at + i]} << (8 * i);
            granule = static_cast<std::int64_t>(value);
            at += 8;
        }
        if (size - at < 2) return;
        std::size_t length = data[at] | std::size_t{data[at + 1]} << 8;
        at += 2;
        if (length > size - at) length = size - at;
        visit(control, granule, data + at, length);
        at += length;
    }
}

// The Ogg file of a packet list: pages in the order they fill, the first stream's last page before the second's.
inline std::vector<std::uint8_t> OggFromPackets(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> out;
    ogg_stream_state streams[2];
    ogg_stream_init(&streams[0], 0x5A3E1);
    ogg_stream_init(&streams[1], 0x0A0D10);
    auto append = [&](ogg_stream_state& stream, bool flush) {
        ogg_page page;
        while (flush ? ogg_stream_flush(&stream, &page) : ogg_stream_pageout(&stream, &page)) {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
        }
    };
    std::int64_t packetNumber = 0;
    ForEachPacket(data, size,
                  [&](std::uint8_t control, std::int64_t granule, const std::uint8_t* bytes, std::size_t length) {
                      ogg_stream_state& stream = streams[control & kPacketSecondStream];
                      ogg_packet packet{};
                      packet.packet = const_cast<unsigned char*>(bytes);
                      packet.bytes = static_cast<long>(length);
                      packet.e_o_s = (control & kPacketEndsStream) ? 1 : 0;
                      packet.granulepos = granule;
                      packet.packetno = packetNumber++;
                      if (ogg_stream_packetin(&stream, &packet) != 0) return;
                      append(stream, (control & kPacketEndsPage) != 0);
                      if (control & kPacketHole) ++stream.pageno;
                  });
    append(streams[0], true);
    append(streams[1], true);
    ogg_stream_clear(&streams[0]);
    ogg_stream_clear(&streams[1]);
    return out;
}

// The packet list of an Ogg file's first two logical streams, each packet that completes a page ending one.
inline std::string PacketsFromOgg(const std::string& ogg) {
    std::string out;
    ogg_sync_state sync;
    ogg_sync_init(&sync);
    char* buffer = ogg_sync_buffer(&sync, static_cast<long>(ogg.size()));
    std::memcpy(buffer, ogg.data(), ogg.size());
    ogg_sync_wrote(&sync, static_cast<long>(ogg.size()));
    ogg_stream_state streams[2];
    int open = 0;
    ogg_page page;
    while (ogg_sync_pageout(&sync, &page) > 0) {
        int index = 0;
        while (index < open && streams[index].serialno != ogg_page_serialno(&page)) ++index;
        if (index == open) {
            if (open == 2) continue;
            ogg_stream_init(&streams[open++], ogg_page_serialno(&page));
        }
        ogg_stream_pagein(&streams[index], &page);
        std::size_t lastControl = std::string::npos;
        ogg_packet packet;
        while (ogg_stream_packetout(&streams[index], &packet) > 0) {
            std::uint8_t control = index == 1 ? kPacketSecondStream : 0;
            if (packet.e_o_s) control |= kPacketEndsStream;
            if (packet.granulepos != -1) control |= kPacketGranule;
            lastControl = out.size();
            out += static_cast<char>(control);
            if (packet.granulepos != -1) {
                for (int i = 0; i < 8; ++i)
                    out += static_cast<char>(static_cast<std::uint64_t>(packet.granulepos) >> (8 * i));
            }
            const auto length = static_cast<std::size_t>(packet.bytes);
            out += static_cast<char>(length & 0xFF);
            out += static_cast<char>(length >> 8);
            out.append(reinterpret_cast<const char*>(packet.packet), length);
        }
        if (lastControl != std::string::npos) out[lastControl] = static_cast<char>(out[lastControl] | kPacketEndsPage);
    }
    for (int i = 0; i < open; ++i) ogg_stream_clear(&streams[i]);
    ogg_sync_clear(&sync);
    return out;
}

}  // namespace TS50
