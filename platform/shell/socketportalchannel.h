#pragma once

#include <cstdint>
#include <memory>

#include "core/base/tstring.h"
#include "core/online/portalchannel.h"
#include "host/os/localsocket.h"

namespace TS50 {

// The portal channel over a local socket to the host page's program. Each message either way is 8 bytes: an event
// piece, or a command (the command number in the first four bytes, little-endian; the last four are unused). An
// event goes to the socket's queue in one piece, so a host that reads slowly loses whole events once the queue is
// full, never a part of one.
class TSocketPortalChannel final : public TPortalChannel {
public:
    explicit TSocketPortalChannel(std::unique_ptr<host::LocalSocket> socket) : mSocket(std::move(socket)) {}

    // The channel the switch "-portal=" names: "fd:" and an inherited descriptor number, or a socket path. Null
    // (logged) when it does not name a usable socket of this user.
    static std::unique_ptr<TSocketPortalChannel> Open(const TString& where);

    void PostEvent(const std::vector<TPortalPiece>& pieces) override;
    bool ReceiveCommand(std::uint32_t& command) override;

private:
    std::unique_ptr<host::LocalSocket> mSocket;
    unsigned char mPartial[8] = {};
    std::size_t mPartialSize = 0;
};

}  // namespace TS50
