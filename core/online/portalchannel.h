#pragma once

#include <cstdint>
#include <vector>

namespace TS50 {

// Eight bytes of an event: the first four and the last four, little-endian.
struct TPortalPiece {
    std::uint32_t low;
    std::uint32_t high;
};

// The link to the portal page that hosts the game. An event leaves as 8-byte pieces (its text with the NUL, padded
// with NULs), which the host joins up to the NUL; commands arrive as numbers. A channel belongs to the main thread
// and never blocks: an event it cannot pass on at once is queued or lost whole, never in part, so the host never
// sees one cut short or run into the next. A host that is gone loses the events.
class TPortalChannel {
public:
    virtual ~TPortalChannel() = default;
    // One whole event.
    virtual void PostEvent(const std::vector<TPortalPiece>& pieces) = 0;
    // Takes the next command the host sent; false when none is waiting.
    virtual bool ReceiveCommand(std::uint32_t& command) = 0;
};

}  // namespace TS50
