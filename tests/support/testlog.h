#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "core/base/debuglog.h"
#include "tests/host/os/tempfolder.h"

namespace TS50::testing {

// How many times part stands in text.
inline std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// Sends the debug log into a fresh folder for its holder's life and reads it back; logging is off afterwards.
class TestLog {
public:
    TestLog() {
        if (mFolder.empty()) ADD_FAILURE() << "no folder for the debug log";
        InitDebugLog(mFolder.c_str());
    }
    ~TestLog() { InitDebugLog(nullptr); }
    TestLog(const TestLog&) = delete;
    TestLog& operator=(const TestLog&) = delete;

    std::string Text() const {
        std::ifstream in(mFolder + "/logfile.txt", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // How many times the text stands in the log.
    int Count(const std::string& text) const { return static_cast<int>(Occurrences(Text(), text)); }
    // The folder the log is written to; the test may keep its own files there.
    const std::string& Folder() const { return mFolder; }

private:
    host_test::TempFolder mTemp;
    const std::string mFolder = mTemp.path();
};

}  // namespace TS50::testing
