/*
 * Checks which addresses may be opened and how they reach an external launcher. Where delivery
 * matters, the launcher is a shell script written into a temporary folder; it records its
 * arguments in a file, and the test polls for that file because the script runs in a process of
 * its own. SetAddressLauncher changes state that outlives the call, so the test using it must
 * reset it before it ends.
 */
#include "host/os/launch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "host/os/clock.h"
#include "host/os/files.h"
#include "tests/host/os/tempfolder.h"

namespace host {
namespace {

using host_test::TempFolder;

TEST(Launch, OnlyWebAndMailAddressesAreOpenable) {
    struct Case {
        const char* address;
        bool openable;
    } cases[] = {
        {"http://example.com/", true},
        {"HTTPS://example.com/a b?q=\"x\"", true},
        {"mailto:someone@example.com", true},
        {"http://", false},
        {"mailto:", false},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"/usr/bin/xterm", false},
        {"--help", false},
        {"ftp://example.com/", false},
        {"httpx://example.com/", false},
        {" http://example.com/", false},
        {"http://example.com/\nX-Header: 1", false},
        {"http://example.com/\x7f", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsOpenableAddress(c.address), c.openable) << c.address;
}

// A launcher that writes the arguments it got, each ended by a NUL, to the file named by its first argument.
std::string MakeRecorder(const TempFolder& tmp) {
    const std::string script = tmp / "recorder";
    // The rename at the end makes the record appear in one step. WaitForRecord takes the file's
    // existence as proof that it is complete, so writing straight to the final name could let it
    // read half a record.
    host_test::WriteFile(script,
                         "#!/bin/sh\nout=\"$1\"\nshift\nprintf '%s\\0' \"$@\" > \"$out.part\" && mv \"$out.part\" "
                         "\"$out\"\n");
    // WriteFile leaves the script without execute permission, and it could not be started.
    chmod(script.c_str(), 0700);
    return script;
}

std::vector<std::string> WaitForRecord(const std::string& path) {
    // Gives up after about 10 seconds; the open then fails and the result is an empty list, which
    // the callers' checks report.
    for (int i = 0; i < 1000 && !PathExists(path); ++i) SleepMs(10);
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0')) args.push_back(arg);
    return args;
}

TEST(Launch, AddressReachesTheLauncherAsOneUnchangedArgument) {
    TempFolder tmp;
    const std::string recorder = MakeRecorder(tmp);
    // If a shell ever parsed this text, one of the touch commands would leave a file behind. The /
    // of TempFolder binds tighter than +, so each path is complete before it is joined in.
    const std::string address = "https://example.com/a b?q=\"quoted\"&r='single';touch " + tmp / "pwned" + ";$(touch " +
                                tmp / "pwned2" + ")`touch " + tmp / "pwned3" + "`|&>*";
    ASSERT_TRUE(OpenAddressWith({recorder, tmp / "record", "fixed arg"}, address));
    const std::vector<std::string> args = WaitForRecord(tmp / "record");
    // The script shifts away the record's path, which leaves the fixed argument and then the
    // address.
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(args[0], "fixed arg");
    EXPECT_EQ(args[1], address);
    for (const char* name : {"pwned", "pwned2", "pwned3"}) EXPECT_FALSE(PathExists(tmp / name)) << name;
}

TEST(Launch, InjectedLauncherServesOpenAddressUntilReset) {
    TempFolder tmp;
    SetAddressLauncher({MakeRecorder(tmp), tmp / "record"});
    EXPECT_TRUE(OpenAddress("mailto:a@example.com?subject=Hi there"));
    EXPECT_EQ(WaitForRecord(tmp / "record"), std::vector<std::string>{"mailto:a@example.com?subject=Hi there"});

    EXPECT_FALSE(OpenAddress("file:///etc/passwd")) << "refused before anything starts";
    // The script disappears with tmp, so a launcher left set would name a missing program in later
    // tests.
    SetAddressLauncher({});
}

TEST(Launch, LauncherThatCannotStartGivesFalse) {
    TempFolder tmp;
    host_test::WriteFile(tmp / "not-executable", "#!/bin/sh\n");
    EXPECT_FALSE(OpenAddressWith({tmp / "missing-program"}, "http://example.com/"));
    EXPECT_FALSE(OpenAddressWith({tmp / "not-executable"}, "http://example.com/"));
    EXPECT_FALSE(OpenAddressWith({}, "http://example.com/"));
    // A bare name needs a search along PATH, and that failure too must come back to the caller.
    EXPECT_FALSE(OpenAddressWith({"no-such-launcher-on-path"}, "http://example.com/"));
}

}  // namespace
}  // namespace host
