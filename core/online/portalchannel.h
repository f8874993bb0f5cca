#pragma once

#include <cstdint>

namespace TS50 {

// The link to the portal page that hosts the game. Events leave as 8-byte pieces (the first four bytes and the
// last four, little-endian), which the host joins up to the NUL; commands arrive as numbers. A channel belongs to
// the main thread and never blocks: a host that is gone loses the events.
class TPortalChannel {
public:
    virtual ~TPortalChannel() = default;
    virtual void PostPiece(std::uint32_t low, std::uint32_t high) = 0;
    // Takes the next command the host sent; false when none is waiting.
    virtual bool ReceiveCommand(std::uint32_t& command) = 0;
};

}  // namespace TS50
