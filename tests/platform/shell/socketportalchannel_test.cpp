#include "platform/shell/socketportalchannel.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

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
    channel_->PostPiece(0x74736552u, 0x00747261u);
    char bytes[16] = {};
    ASSERT_EQ(recv(sockets_[1], bytes, sizeof bytes, MSG_DONTWAIT), 8);
    EXPECT_STREQ(bytes, "Restart");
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
    channel_->PostPiece(1, 2);  // a host that is gone loses the event, and nothing breaks
}

TEST(SocketPortalChannelOpen, RefusesWhatIsNotALocalStreamSocket) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    int datagram[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_DGRAM, 0, datagram), 0);
    for (const std::string where :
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
