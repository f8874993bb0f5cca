/*
 * Converts between the bytes of a sprite animation file and its contents in memory. Both
 * directions walk the same chunks in the same order, ANIM, IMGN, FRMS and an optional SCRP, so a
 * change to one must be matched in the other. The version read from the first chunk decides which
 * later fields exist. Reading goes through a cursor whose first error turns the later reads into
 * zeros or empty strings, which lets the parser read runs of fields and check for failure
 * afterwards.
 */
#include "core/anim/anmfile.h"

#include <cstring>

namespace TS50 {

namespace {

// Reads little-endian fields; the first failure sticks and names what could not be read.
class TAnmReader {
public:
    TAnmReader(const void* data, std::size_t size) : mData(static_cast<const std::uint8_t*>(data)), mSize(size) {}

    bool Ok() const { return mWhy.empty(); }
    const std::string& Why() const { return mWhy; }
    std::size_t Remaining() const { return mSize - mPos; }

    // Keeps only the first reason, with the position at that moment, since later failures merely
    // follow from it. Returns false so that callers can return its result directly.
    bool Fail(const std::string& why) {
        if (mWhy.empty()) mWhy = why + " at byte " + std::to_string(mPos);
        return false;
    }

    bool Tag(const char* tag) {
        if (!Ok()) return false;
        if (Remaining() < 4 || std::memcmp(mData + mPos, tag, 4) != 0) return Fail(std::string("no ") + tag + " chunk");
        mPos += 4;
        return true;
    }
    // Neither moves the cursor nor records a failure, which suits a chunk that may be absent.
    bool PeekTag(const char* tag) const { return Remaining() >= 4 && std::memcmp(mData + mPos, tag, 4) == 0; }

    std::int32_t Int(const char* what) {
        std::uint32_t v = Word(what);
        std::int32_t out;
        std::memcpy(&out, &v, 4);
        return out;
    }
    float Float(const char* what) {
        std::uint32_t v = Word(what);
        float out;
        std::memcpy(&out, &v, 4);
        return out;
    }
    TString String(const char* what) {
        const std::int32_t length = Int(what);
        // A length of zero or less gives an empty string, and reading goes on right after the
        // length word.
        if (!Ok() || length <= 0) return TString();
        if (static_cast<std::size_t>(length) > Remaining()) {
            Fail(std::string(what) + " runs past the end");
            return TString();
        }
        TString text(reinterpret_cast<const char*>(mData + mPos), length);
        mPos += static_cast<std::size_t>(length);
        return text;
    }
    // A count of records of at least minBytes each, which must fit in what remains.
    std::int32_t Count(const char* what, std::size_t minBytes) {
        const std::int32_t count = Int(what);
        if (!Ok()) return 0;
        // The sign is tested before the cast to an unsigned type, and dividing avoids the overflow
        // that count times minBytes could cause. With 100 bytes left and 12 per record, at most 8
        // records pass.
        if (count < 0 || static_cast<std::size_t>(count) > Remaining() / minBytes) {
            Fail(std::string(what) + " " + std::to_string(count) + " does not fit the file");
            return 0;
        }
        return count;
    }

private:
    std::uint32_t Word(const char* what) {
        if (!Ok()) return 0;
        if (Remaining() < 4) {
            Fail(std::string(what) + " runs past the end");
            return 0;
        }
        const std::uint8_t* p = mData + mPos;
        mPos += 4;
        // Assembling the value byte by byte makes the result independent of the host's byte order:
        // 02 01 00 00 reads as 258.
        return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
    }

    const std::uint8_t* mData;
    std::size_t mSize;
    std::size_t mPos = 0;
    std::string mWhy;
};

class TAnmWriter {
public:
    void Tag(const char* tag) { mOut.append(tag, 4); }
    void Int(std::int32_t v) {
        std::uint32_t u;
        std::memcpy(&u, &v, 4);
        // Lowest byte first, the mirror of the reader's Word: 258 is written as 02 01 00 00.
        for (int i = 0; i < 4; ++i) mOut.push_back(static_cast<char>(u >> (8 * i) & 0xff));
    }
    // Writes the bit pattern rather than a converted number, so a value comes back exactly as it
    // was.
    void Float(float v) {
        std::int32_t i;
        std::memcpy(&i, &v, 4);
        Int(i);
    }
    void String(const TString& text) {
        Int(text.ByteLength());
        mOut.append(text.CStr(), static_cast<std::size_t>(text.ByteLength()));
    }
    std::string& Out() { return mOut; }

private:
    std::string mOut;
};

}  // namespace

// After a failure each later Tag call returns false, so the remaining chunks are skipped and the
// check at the end reports the first reason.
bool ReadAnmFile(const void* data, std::size_t size, TAnmContents& out, std::string* why) {
    TAnmReader in(data, size);
    out = TAnmContents();
    if (in.Tag("ANIM")) {
        in.Int("header word");
        out.version = in.Int("version");
        out.sequenceName = in.String("sequence name");
        out.source = in.String("source");
    }
    if (in.Tag("IMGN")) {
        out.regx = in.Int("registration x");
        out.regy = in.Int("registration y");
        out.sheetWidth = in.Int("sheet width");
        out.sheetHeight = in.Int("sheet height");
        // Version 1 has four more floats here. They are read only to move past them, and the
        // writer puts zeros in their place.
        if (out.version == 1)
            for (int i = 0; i < 4; ++i) in.Float("old sheet value");
        out.imageName = in.String("image name");
        out.maskName = in.String("mask name");
    }
    if (in.Tag("FRMS")) {
        // Six ints, the transform, a name length and an anchor count at the least.
        const std::size_t minFrame = 4 * (6 + (out.version > 1 ? 1 : 0) + 6 + 2);
        // The minimum is 60 bytes per frame from version 2 on and 56 before, where alpha is
        // missing. Checking the count against it keeps a corrupt count from causing a huge resize.
        const std::int32_t count = in.Count("frame count", minFrame);
        out.frames.resize(static_cast<std::size_t>(count));
        for (TAnimationFrame& frame : out.frames) {
            frame.regx = in.Int("frame regx");
            frame.regy = in.Int("frame regy");
            frame.x = in.Int("frame x");
            frame.y = in.Int("frame y");
            frame.width = in.Int("frame width");
            frame.height = in.Int("frame height");
            // Without the field, alpha keeps its default of 1.
            if (out.version > 1) frame.alpha = in.Float("frame alpha");
            for (float& value : frame.xform) value = in.Float("frame transform");
            frame.name = in.String("frame name");
            // An anchor takes at least 12 bytes: x, y and the length of its name.
            const std::int32_t anchors = in.Count("anchor count", 12);
            frame.anchors.resize(static_cast<std::size_t>(anchors));
            for (TFrameAnchor& anchor : frame.anchors) {
                anchor.x = in.Int("anchor x");
                anchor.y = in.Int("anchor y");
                anchor.name = in.String("anchor name");
            }
            // Once a read has failed, the rest of the frames would only be filled with zeros.
            if (!in.Ok()) break;
            if (frame.width < 0 || frame.height < 0 || frame.x < 0 || frame.y < 0)
                in.Fail("frame " + std::to_string(&frame - out.frames.data()) + " has a negative rectangle");
        }
    }
    // The script is optional, so its tag is peeked at first; calling Tag directly would turn a
    // file without one into a failure. Other bytes after the frames are ignored.
    if (in.Ok() && in.PeekTag("SCRP")) {
        in.Tag("SCRP");
        out.hasScript = true;
        out.script = in.String("script text");
    }
    // Clears what was read so far, so the caller does not get a partly filled result.
    if (!in.Ok()) {
        if (why) *why = in.Why();
        out = TAnmContents();
        return false;
    }
    return true;
}

// Writes the fields as given, without the reader's checks: a frame with a negative x, for example,
// is written here but refused on reading. Alpha is left out below version 2.
std::string WriteAnmFile(const TAnmContents& contents) {
    TAnmWriter w;
    w.Tag("ANIM");
    w.Int(0);
    w.Int(contents.version);
    w.String(contents.sequenceName);
    w.String(contents.source);
    w.Tag("IMGN");
    w.Int(contents.regx);
    w.Int(contents.regy);
    w.Int(contents.sheetWidth);
    w.Int(contents.sheetHeight);
    if (contents.version == 1)
        for (int i = 0; i < 4; ++i) w.Float(0.0f);
    w.String(contents.imageName);
    w.String(contents.maskName);
    w.Tag("FRMS");
    w.Int(static_cast<std::int32_t>(contents.frames.size()));
    for (const TAnimationFrame& frame : contents.frames) {
        for (std::int32_t v : {frame.regx, frame.regy, frame.x, frame.y, frame.width, frame.height}) w.Int(v);
        if (contents.version > 1) w.Float(frame.alpha);
        for (float v : frame.xform) w.Float(v);
        w.String(frame.name);
        w.Int(static_cast<std::int32_t>(frame.anchors.size()));
        for (const TFrameAnchor& anchor : frame.anchors) {
            w.Int(anchor.x);
            w.Int(anchor.y);
            w.String(anchor.name);
        }
    }
    if (contents.hasScript) {
        w.Tag("SCRP");
        w.String(contents.script);
    }
    return std::move(w.Out());
}

}  // namespace TS50
