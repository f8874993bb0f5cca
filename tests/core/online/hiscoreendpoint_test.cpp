#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/os/program.h"
#include "tests/core/online/hiscoretestsupport.h"

namespace hiscore_test {
namespace {

constexpr char kDefault[] = "https://hiscores.brassmoor.example/hiscore";

// "hiscoreserver.txt" counts only in the program's folder, only as an https address or a plain http one on this
// machine's loopback, trimmed. One test walks all cases, so that no other test sees the file it puts beside the
// program.
TEST_F(HiscoreTest, ServerAddressFileIsTakenOnlyFromTheProgramFolderAndOnlyHttpsOrLoopbackHttp) {
    const std::string beside = host::GetProgramFolder() + "/hiscoreserver.txt";
    Write("hiscoreserver.txt", "https://working-folder.test/h\n");  // the working folder is not looked at
    struct Case {
        const char* content;  // null: no file
        const char* url;
    } cases[] = {
        {nullptr, kDefault},
        {"  https://scores.test/hs  \r\nhttps://second.test/\n", "https://scores.test/hs"},
        {"HTTPS://Scores.test/hs", "HTTPS://Scores.test/hs"},
        {"http://plain.test/hs\n", kDefault},
        // Plain http only to this machine's loopback, by address or name, with at most a port.
        {"http://127.0.0.1:8123/hiscore\n", "http://127.0.0.1:8123/hiscore"},
        {"HTTP://LocalHost/hs", "HTTP://LocalHost/hs"},
        {"http://[::1]:80", "http://[::1]:80"},
        {"http://127.0.0.2/hs", kDefault},
        {"http://127.0.0.1.scores.test/hs", kDefault},
        {"http://localhost.scores.test:8123/hs", kDefault},
        {"http://127.0.0.1@scores.test/hs", kDefault},
        {"http://scores.test@127.0.0.1/hs", kDefault},
        {"http://[::2]/hs", kDefault},
        {"http://[::1/hs", kDefault},
        {"http://127.0.0.1:/hs", kDefault},
        {"http://127.0.0.1:80a/hs", kDefault},
        {"http://127.0.0.1:1234567/hs", kDefault},
        {"http:///hs", kDefault},
        {"file:///etc/passwd", kDefault},
        {"https://a b.test/", kDefault},
        {"https://", kDefault},
        {"", kDefault},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "(none)");
        std::filesystem::remove(beside);
        if (c.content) std::ofstream(beside, std::ios::binary) << c.content;
        held_.requests.clear();
        Make()->RequestCategories();
        ASSERT_EQ(1u, held_.requests.size());
        EXPECT_EQ(TS50::TString(c.url), held_.requests[0].url);
    }
    std::filesystem::remove(beside);
    EXPECT_TRUE(file_test::LogContains("does not hold an https address"));
    EXPECT_TRUE(file_test::LogContains("HiScores: server https://scores.test/hs from"));
}

}  // namespace
}  // namespace hiscore_test
