#include "platform/shell/socketportalchannel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <regex>
#include <string>
#include <vector>

#include "core/online/portal.h"

namespace TS50 {
namespace {

class SocketPortalChannelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sockets_), 0);
        channel_ = TSocketPortalChannel::Open(TString::Format("fd:%d", sockets_[0]));
        ASSERT_NE(channel_, nullptr);
    }
    void TearDown() override {
        channel_.reset();
        close(sockets_[1]);
    }

    int sockets_[2] = {-1, -1};
    std::unique_ptr<TSocketPortalChannel> channel_;
};

TEST_F(SocketPortalChannelTest, PiecesLeaveAsEightLittleEndianBytes) {
    channel_->PostEvent({{0x74736552u, 0x00747261u}});
    char bytes[16] = {};
    ASSERT_EQ(recv(sockets_[1], bytes, sizeof bytes, MSG_DONTWAIT), 8);
    EXPECT_STREQ(bytes, "Restart");
}

// The host's side: everything waiting on the socket, then the events it spells, each joined from 8-byte pieces up to
// the piece that holds its NUL.
std::string Drain(int socket) {
    std::string bytes;
    char buffer[4096];
    long got;
    while ((got = recv(socket, buffer, sizeof buffer, MSG_DONTWAIT)) > 0) bytes.append(buffer, got);
    return bytes;
}
std::vector<std::string> JoinEvents(const std::string& bytes) {
    std::vector<std::string> events;
    std::string current;
    for (std::size_t at = 0; at + 8 <= bytes.size(); at += 8) {
        const std::string piece = bytes.substr(at, 8);
        const std::size_t end = piece.find('\0');
        current += piece.substr(0, end);
        if (end != std::string::npos) events.push_back(std::move(current)), current.clear();
    }
    return events;
}

// A host that reads slowly while the game sends faster: the socket and the channel's queue fill up, and what cannot
// wait is lost. Every event that arrives is whole and in order, never cut short or run into the next.
TEST_F(SocketPortalChannelTest, ASlowHostGetsWholeEventsOrNone) {
    TPortalBridge bridge;
    bridge.SetChannel(std::move(channel_));
    bridge.EnableFennixEdition(nullptr);
    std::string bytes;
    int posted = 0;
    for (int round = 0; round < 30; ++round) {
        for (int i = 0; i < 400; ++i, ++posted) bridge.PortalScoreSubmit(posted * 37 % 1000 + posted * 1000L);
        char buffer[2999];  // takes a little, cut anywhere
        const long got = recv(sockets_[1], buffer, sizeof buffer, MSG_DONTWAIT);
        if (got > 0) bytes.append(buffer, got);
    }
    // The queue moves on with each event sent: end with markers until the last one has come through.
    const auto endsWithMarker = [&bytes] {
        const std::vector<std::string> events = JoinEvents(bytes);
        return !events.empty() && events.back().rfind("GameEnd", 0) == 0;
    };
    for (int i = 0; i < 100 && !endsWithMarker(); ++i) {
        bytes += Drain(sockets_[1]);
        bridge.PortalGameEnd();
        bytes += Drain(sockets_[1]);
    }
    EXPECT_EQ(bytes.size() % 8, 0u);
    const std::vector<std::string> events = JoinEvents(bytes);
    const std::regex score(
        R"(ScoreSubmit\("<game><score>(\d+)</score><time>\d+</time><level>0</level><sublevel>0</sublevel></game>"\))");
    long last = -1;
    int scores = 0;
    for (const std::string& event : events) {
        if (event == "GameEnd(\"<gamedata></gamedata>\")") continue;
        std::smatch match;
        ASSERT_TRUE(std::regex_match(event, match, score)) << "a garbled event: " << event;
        const long value = std::stol(match[1]);
        EXPECT_GT(value, last);
        last = value;
        ++scores;
    }
    EXPECT_GT(scores, 0);
    EXPECT_LT(scores, posted) << "the host kept up: nothing was dropped, so nothing was tested";
}

TEST_F(SocketPortalChannelTest, CommandsArriveWholeEvenWhenSplit) {
    std::uint32_t command = 0;
    EXPECT_FALSE(channel_->ReceiveCommand(command));
    const unsigned char messages[16] = {7, 0, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD, 4, 1, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(write(sockets_[1], messages, 11), 11);
    ASSERT_TRUE(channel_->ReceiveCommand(command));
    EXPECT_EQ(command, 7u);
    EXPECT_FALSE(channel_->ReceiveCommand(command)) << "half a message waits for the rest";
    ASSERT_EQ(write(sockets_[1], messages + 11, 5), 5);
    ASSERT_TRUE(channel_->ReceiveCommand(command));
    EXPECT_EQ(command, 0x104u);
    close(sockets_[1]);
    sockets_[1] = dup(sockets_[0]);  // keeps TearDown's close harmless
    EXPECT_FALSE(channel_->ReceiveCommand(command));
    channel_->PostEvent({{1, 2}});  // a host that is gone loses the event, and nothing breaks
}

TEST(SocketPortalChannelOpen, RefusesWhatIsNotALocalStreamSocket) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    int datagram[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, datagram), 0);
    for (const std::string& where :
         {"fd:" + std::to_string(pipeEnds[0]), "fd:" + std::to_string(datagram[0]), std::string("fd:"),
          std::string("fd:3x"), std::string("fd:-1"), std::string("/nonexistent/portal.sock"), std::string()}) {
        SCOPED_TRACE(where);
        EXPECT_EQ(TSocketPortalChannel::Open(TString(where.c_str())), nullptr);
    }
    for (const int descriptor : {pipeEnds[0], pipeEnds[1], datagram[0], datagram[1]}) {
        EXPECT_EQ(close(descriptor), 0) << "a refused descriptor stays open";
    }
}

}  // namespace
}  // namespace TS50
