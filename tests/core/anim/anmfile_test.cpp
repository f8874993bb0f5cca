/*
 * Checks the binary animation reader against its writer. A two-frame sample is written to a string
 * of bytes and read back whole, cut short, or with one integer overwritten; a refused read must
 * return false and give a reason. The corruption test writes at fixed byte offsets, so it depends
 * on the exact sample: a longer name there moves the fields after it.
 */
#include "core/anim/anmfile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace TS50::testing {
namespace {

// The frames differ where a test must tell them apart: x is 0 and 16, the names are "up" and
// "down", and only the second has its transform changed.
TAnmContents TwoFrames(std::int32_t version) {
    TAnmContents c;
    c.version = version;
    c.sequenceName = "walk";
    c.source = "walk.psd";
    c.regx = 3;
    c.regy = 4;
    c.sheetWidth = 32;
    c.sheetHeight = 16;
    c.imageName = "walk.png";
    for (int i = 0; i < 2; ++i) {
        TAnimationFrame f;
        f.x = i * 16;
        f.width = 16;
        f.height = 16;
        f.regx = 8;
        f.regy = 15;
        f.alpha = 0.5f;
        f.name = i == 0 ? "up" : "down";
        f.anchors.push_back({"hand", 2, 3});
        c.frames.push_back(f);
    }
    c.frames[1].xform[0] = 2.0f;
    return c;
}

// Copies the four bytes because an offset need not be aligned; the anchor count, for one, sits at
// 134. The caller keeps at + 4 within the string.
void PutInt(std::string& bytes, std::size_t at, std::int32_t value) { std::memcpy(&bytes[at], &value, 4); }

TEST(AnmFile, ReadsWhatWasWrittenInBothVersions) {
    for (std::int32_t version : {1, 2}) {
        const std::string bytes = WriteAnmFile(TwoFrames(version));
        TAnmContents read;
        std::string why;
        ASSERT_TRUE(ReadAnmFile(bytes.data(), bytes.size(), read, &why)) << why;
        EXPECT_EQ(read.version, version);
        EXPECT_EQ(read.sequenceName, "walk");
        EXPECT_EQ(read.imageName, "walk.png");
        EXPECT_EQ(read.sheetWidth, 32);
        // Asserted rather than expected, since the lines below index into the frames.
        ASSERT_EQ(read.frames.size(), 2u);
        EXPECT_EQ(read.frames[1].x, 16);
        EXPECT_EQ(read.frames[1].name, "down");
        EXPECT_EQ(read.frames[0].anchors.at(0).name, "hand");
        EXPECT_FALSE(read.frames[0].HasTransform());
        EXPECT_EQ(read.frames[1].xform[0], 2.0f);
        // Version 1 has no per-frame alpha.
        EXPECT_EQ(read.frames[0].alpha, version == 1 ? 1.0f : 0.5f);
        EXPECT_FALSE(read.hasScript);
    }
}

TEST(AnmFile, KeepsTheOldScriptChunk) {
    TAnmContents c = TwoFrames(2);
    c.hasScript = true;
    c.script = "frame 1 100";
    const std::string bytes = WriteAnmFile(c);
    TAnmContents read;
    // A caller that does not want the reason may pass null.
    ASSERT_TRUE(ReadAnmFile(bytes.data(), bytes.size(), read, nullptr));
    EXPECT_TRUE(read.hasScript);
    EXPECT_EQ(read.script, "frame 1 100");
}

TEST(AnmFile, EveryTruncationIsRefused) {
    TAnmContents c = TwoFrames(2);
    c.hasScript = true;
    // One character makes the script chunk nine bytes long: a tag of 4, a length of 4 and the
    // text. The offset computed below relies on this.
    c.script = "x";
    const std::string bytes = WriteAnmFile(c);
    // Cut inside the SCRP chunk's tag the file simply has no script; anywhere else it is short.
    const std::size_t scriptTag = bytes.size() - 4 - 4 - 1;
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        // Skips four sizes: the one that ends just before the tag and the three that end inside
        // it. At scriptTag + 4 the tag is whole but its length is missing, so that cut must be
        // refused again.
        if (size >= scriptTag && size < scriptTag + 4) continue;
        TAnmContents read;
        std::string why;
        EXPECT_FALSE(ReadAnmFile(bytes.data(), size, read, &why)) << "cut at " << size;
        EXPECT_FALSE(why.empty()) << "cut at " << size;
        EXPECT_TRUE(read.frames.empty()) << "nothing half-read is handed out";
    }
}

TEST(AnmFile, CorruptFieldsAreRefused) {
    const std::string good = WriteAnmFile(TwoFrames(2));
    // Offsets: ANIM(4) word(4) version(4) "walk"(4+4) "walk.psd"(4+8) = 32; IMGN(4) 4 ints = 52; image name (4+8)
    // = 64; mask (4) = 68; FRMS(4) = 72; frame count at 72; first frame at 76.
    struct Case {
        const char* what;
        // Byte offset of the integer to overwrite. For the anchor count, 76 + 52 = 128 is the
        // length of the first frame's name; 4 bytes for that length and 2 for "up" lead to 134.
        std::size_t at;
        std::int32_t value;
        // Only a part of the expected message, so the words around it may change.
        const char* reason;
    } cases[] = {
        {"wrong first tag", 0, 0x4d494e41 + 1, "no ANIM"},
        {"huge sequence name", 12, 0x7fffffff, "sequence name runs past the end"},
        {"huge frame count", 72, 1 << 28, "frame count"},
        {"negative frame count", 72, -2, "frame count"},
        {"negative frame width", 76 + 16, -16, "negative rectangle"},
        {"negative frame x", 76 + 8, -1, "negative rectangle"},
        {"huge frame name", 76 + 4 * 13, 1 << 30, "frame name runs past the end"},
        {"huge anchor count", 76 + 4 * 13 + 4 + 2, 1 << 20, "anchor count"},
    };
    for (const Case& c : cases) {
        // Each case spoils a fresh copy, so exactly one field is wrong at a time.
        std::string bytes = good;
        PutInt(bytes, c.at, c.value);
        TAnmContents read;
        std::string why;
        EXPECT_FALSE(ReadAnmFile(bytes.data(), bytes.size(), read, &why)) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
    }
}

}  // namespace
}  // namespace TS50::testing
