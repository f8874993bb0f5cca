#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "core/online/portalchannel.h"

namespace TS50::testing {

// A portal channel that keeps every piece posted and hands out the commands a test queued. The bridge owns a
// ForwardingPortalChannel on it; the test keeps the record.
class RecordingPortalChannel final : public TPortalChannel {
public:
    void PostEvent(const std::vector<TPortalPiece>& event) override {
        for (const TPortalPiece& piece : event) pieces.emplace_back(piece.low, piece.high);
    }
    bool ReceiveCommand(std::uint32_t& command) override {
        if (commands.empty()) return false;
        command = commands.front();
        commands.pop_front();
        return true;
    }

    // The events the pieces spell, each up to its NUL, as the host joins them.
    std::vector<std::string> Events() const {
        std::vector<std::string> events;
        std::string current;
        for (const auto& [low, high] : pieces) {
            for (int i = 0; i < 8; ++i) {
                const char c = static_cast<char>((i < 4 ? low : high) >> (8 * (i % 4)));
                if (c == '\0') {
                    events.push_back(current);
                    current.clear();
                    break;
                }
                current += c;
            }
        }
        return events;
    }

    std::vector<std::pair<std::uint32_t, std::uint32_t>> pieces;
    std::deque<std::uint32_t> commands;
};

// Forwards to a recording channel that the test owns.
class ForwardingPortalChannel final : public TPortalChannel {
public:
    explicit ForwardingPortalChannel(TPortalChannel& target) : mTarget(target) {}
    void PostEvent(const std::vector<TPortalPiece>& event) override { mTarget.PostEvent(event); }
    bool ReceiveCommand(std::uint32_t& command) override { return mTarget.ReceiveCommand(command); }

private:
    TPortalChannel& mTarget;
};

}  // namespace TS50::testing
