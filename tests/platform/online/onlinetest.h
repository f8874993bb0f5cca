#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/file/filenames.h"
#include "core/online/simplehttp.h"
#include "host/os/clock.h"
#include "platform/online/wininettransport.h"
#include "tests/host/os/tempfolder.h"
#include "tests/support/loopbackhttpserver.h"

namespace online_test {

// A user data folder of its own ("user:" names resolve there), the platform's HTTP transport installed and
// short time-outs, so that a test against the loopback server never waits long for a failure.
class OnlineTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.empty());
        TS50::SetFileDataFolders(folder_.c_str(), "", "");
        TS50::InstallWinInetHttpTransport();
        TS50::TSimpleHttpLimits limits;
        limits.connectTimeoutMs = 2000;
        limits.totalTimeoutMs = 5000;
        TS50::SetSimpleHttpLimits(limits);
    }
    void TearDown() override {
        EXPECT_TRUE(TS50::ShutdownSimpleHttp(5000));
        TS50::SetSimpleHttpLimits(TS50::TSimpleHttpLimits());
        TS50::SetFileDataFolders("", "", "");
        // Names resolved in this folder must not stay registered for the next test's folder.
        TS50::ClearFileTable();
    }

    std::string UserPath(const std::string& name) const { return folder_ + "/" + name; }

    void WriteUserFile(const std::string& name, const std::string& content) const {
        std::ofstream(UserPath(name), std::ios::binary) << content;
    }

    std::string ReadUserFile(const std::string& name) const {
        std::ifstream in(UserPath(name), std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Polls as a caller on the main thread does until the request has ended.
    static int Finish(TS50::TSimpleHttp& http) {
        while (http.GetStatus() == TS50::kHttpRunning) host::SleepMs(2);
        return http.GetStatus();
    }

    host_test::TempFolder temp_;
    const std::string folder_ = temp_.path();
};

inline testing_support::PlannedReply Reply(
    int status, std::string body,
    testing_support::PlannedReply::Ending ending = testing_support::PlannedReply::Ending::kWhole) {
    testing_support::PlannedReply reply;
    reply.status = status;
    reply.body = std::move(body);
    reply.ending = ending;
    return reply;
}

}  // namespace online_test
