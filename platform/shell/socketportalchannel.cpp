/*
 * Carries portal events out and commands in over a local socket. Open makes the socket from an
 * inherited descriptor or a path, PostEvent packs an event's pieces into one send, and
 * ReceiveCommand gathers a command across calls in mPartial and mPartialSize.
 */
#include "platform/shell/socketportalchannel.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/base/debuglog.h"

namespace TS50 {

namespace {

void PutLittleEndian(unsigned char* bytes, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
}

}  // namespace

std::unique_ptr<TSocketPortalChannel> TSocketPortalChannel::Open(const TString& where) {
    const std::string text = where.CStr();
    std::unique_ptr<host::LocalSocket> socket;
    if (text.rfind("fd:", 0) == 0) {
        char* end = nullptr;
        const long descriptor = std::strtol(text.c_str() + 3, &end, 10);
        // The whole rest of the text must be a number from 0 to 65535: "fd:" and "fd:3x" leave
        // socket null.
        if (end != text.c_str() + 3 && *end == '\0' && descriptor >= 0 && descriptor < 65536) {
            socket = host::LocalSocket::Adopt(static_cast<int>(descriptor));
        }
    } else {
        socket = host::LocalSocket::Connect(text);
    }
    if (!socket) {
        DebugOut(TString::Format("Portal host channel %s cannot be used: events are not sent.", where));
        return nullptr;
    }
    DebugOut(TString::Format("Portal host channel %s open.", where));
    return std::make_unique<TSocketPortalChannel>(std::move(socket));
}

void TSocketPortalChannel::PostEvent(const std::vector<TPortalPiece>& pieces) {
    // Eight bytes a piece, low half first, so three pieces make one send of 24 bytes.
    std::vector<unsigned char> bytes(pieces.size() * 8);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        PutLittleEndian(bytes.data() + i * 8, pieces[i].low);
        PutLittleEndian(bytes.data() + i * 8 + 4, pieces[i].high);
    }
    mSocket->Send(bytes.data(), bytes.size());
}

bool TSocketPortalChannel::ReceiveCommand(std::uint32_t& command) {
    while (mPartialSize < sizeof mPartial) {
        const long got = mSocket->Receive(mPartial + mPartialSize, sizeof mPartial - mPartialSize);
        // Bytes already received stay counted: after 5 bytes, the next call asks for the other 3.
        if (got <= 0) return false;
        mPartialSize += static_cast<std::size_t>(got);
    }
    mPartialSize = 0;
    // The top byte is widened before the shift, since 0x80 or more would not fit a signed int.
    command = mPartial[0] | (mPartial[1] << 8) | (mPartial[2] << 16) | (static_cast<std::uint32_t>(mPartial[3]) << 24);
    return true;
}

}  // namespace TS50
