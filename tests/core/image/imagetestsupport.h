#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/debuglog.h"
#include "core/image/imagestream.h"
#include "tests/support/testlog.h"

namespace TS50::imagetest {

// Sends the debug log into a fresh folder for the test and reads it back.
class LoggedTest : public ::testing::Test {
protected:
    std::string Log() const { return mLog.Text(); }
    const std::string& Folder() const { return mLog.Folder(); }

    // A file the decoder must refuse, and the log line the refusal writes.
    struct BadFile {
        const char* label;
        std::vector<std::uint8_t> file;
        const char* logged;
    };
    // Every file is refused: no pixels, no size, no alpha, and its log line.
    template <typename Decode>
    void ExpectRefused(Decode decode, const std::vector<BadFile>& cases) {
        for (const BadFile& c : cases) {
            SCOPED_TRACE(c.label);
            const auto d = decode(c.file);
            EXPECT_FALSE(d.ok);
            EXPECT_EQ(d.width, 0u);
            EXPECT_FALSE(d.hasAlpha);
            EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
        }
    }

private:
    testing::TestLog mLog;
};

// Owns a decoded buffer for the length of a test.
struct Pixels {
    std::uint8_t* data = nullptr;
    ~Pixels() { std::free(data); }
    std::vector<std::uint8_t> Bytes(std::size_t count) const {
        return data ? std::vector<std::uint8_t>(data, data + count) : std::vector<std::uint8_t>();
    }
};

// What a decoder gave: its answer, the size, the alpha flag (decoders that report one) and the pixels.
struct Decoded {
    bool ok;
    std::uint32_t width, height;
    bool hasAlpha;
    std::vector<std::uint8_t> pixels;
};

// Runs a decoder (source, name, pixels, width, height, hasAlpha); a failed decode must leave no buffer.
template <typename Decoder>
Decoded DecodeWith(Decoder decoder, const std::vector<std::uint8_t>& file, const char* name) {
    TMemoryImageSource source(file);
    Pixels pixels;
    Decoded d{};
    d.ok = decoder(source, name, &pixels.data, &d.width, &d.height, &d.hasAlpha);
    d.pixels = pixels.Bytes(std::size_t{d.width} * d.height * 4);
    if (!d.ok) {
        EXPECT_EQ(pixels.data, nullptr);
    }
    return d;
}

// A sink that refuses every byte after the first limit bytes.
class FailingSink : public TImageSink {
public:
    explicit FailingSink(std::uint32_t limit) : mLeft(limit) {}
    std::uint32_t Write(const void*, std::uint32_t count) override {
        const std::uint32_t n = count < mLeft ? count : mLeft;
        mLeft -= n;
        return n;
    }

private:
    std::uint32_t mLeft;
};

}  // namespace TS50::imagetest
