/*
 * Finds a picture's width and height from its header without decoding pixels. ProbeImageSize reads
 * just enough leading bytes to recognise the format, then hands the source to the matching helper,
 * which continues from the position the signature left. The helpers share the source's read
 * position, so the number of bytes consumed at each step matters. ReadImageSize does the same for
 * a named file.
 */
#include <cstring>

#include "core/image/imagecodec.h"
#include "core/image/imagefile.h"

namespace TS50 {

namespace {

// Both formats store numbers high byte first: the bytes 04 00 give 1024.
std::uint32_t Big16(const std::uint8_t* p) { return std::uint32_t{p[0]} << 8 | p[1]; }
std::uint32_t Big32(const std::uint8_t* p) { return Big16(p) << 16 | Big16(p + 2); }

bool ReadExactly(TImageSource& source, std::uint8_t* buffer, std::uint32_t count) {
    return source.Read(buffer, count) == count;
}

// The IHDR chunk comes first in every PNG.
bool PngSize(TImageSource& source, std::uint32_t* width, std::uint32_t* height) {
    // After the signature come the chunk length (4 bytes), its type (4), the width (4) and the
    // height (4).
    std::uint8_t header[16];
    if (!ReadExactly(source, header, sizeof header) || std::memcmp(header + 4, "IHDR", 4) != 0) return false;
    *width = Big32(header + 8);
    *height = Big32(header + 12);
    return true;
}

// Walks the segments up to the first start-of-frame marker, which carries the size.
bool JpegSize(TImageSource& source, std::uint32_t* width, std::uint32_t* height) {
    std::uint8_t marker[2];
    for (;;) {
        if (!ReadExactly(source, marker, 1)) return false;
        // Each segment must start with 0xFF. Compressed data reached before any frame header
        // normally fails here.
        if (marker[0] != 0xFF) return false;
        do {
            if (!ReadExactly(source, marker + 1, 1)) return false;
        } while (marker[1] == 0xFF);  // fill bytes
        const std::uint8_t code = marker[1];
        if (code == 0x01 || (code >= 0xD0 && code <= 0xD7)) continue;  // no length
        std::uint8_t length[2];
        // The length counts its own two bytes, so less than 2 is invalid and would make the skip
        // below go backwards.
        if (!ReadExactly(source, length, 2) || Big16(length) < 2) return false;
        // C4, C8 and CC lie in the frame range but are not frame headers: Huffman tables, a
        // reserved code and arithmetic coding conditions.
        const bool frame = code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC;
        if (frame) {
            // One byte of sample precision, then the height before the width.
            std::uint8_t sof[5];
            if (!ReadExactly(source, sof, sizeof sof)) return false;
            *height = Big16(sof + 1);
            *width = Big16(sof + 3);
            return true;
        }
        // Two length bytes are already read, so a length of 16 skips 14 more.
        if (!source.Seek(source.Tell() + Big16(length) - 2)) return false;
    }
}

// A bare code stream: the SIZ segment follows the start-of-code-stream marker.
bool J2kSize(TImageSource& source, std::uint32_t* width, std::uint32_t* height) {
    std::uint8_t siz[22];  // FF51, Lsiz, Rsiz, Xsiz, Ysiz, XOsiz, YOsiz
    if (!ReadExactly(source, siz, sizeof siz) || siz[0] != 0xFF || siz[1] != 0x51) return false;
    const std::uint32_t x1 = Big32(siz + 6), y1 = Big32(siz + 10), x0 = Big32(siz + 14), y0 = Big32(siz + 18);
    // The size is the far edge minus the offset: 1000 and 200 give 800. An offset at or beyond the
    // edge would wrap to a huge unsigned number.
    if (x1 <= x0 || y1 <= y0) return false;
    *width = x1 - x0;
    *height = y1 - y0;
    return true;
}

// A box file: the image header box sits in the header box, which precedes the code stream.
bool Jp2Size(TImageSource& source, std::uint32_t* width, std::uint32_t* height) {
    std::uint64_t end = source.Size();
    for (std::uint64_t at = source.Tell(); at + 8 <= end;) {
        std::uint8_t box[8];
        if (!source.Seek(at) || !ReadExactly(source, box, sizeof box)) return false;
        const std::uint32_t length = Big32(box);
        if (std::memcmp(box + 4, "jp2h", 4) == 0) {
            // A header box at 32 with length 45 sets the end to 77 and continues at 40, its first
            // inner box. Lengths 0 and 1 are special forms, so the old end stays.
            end = length < 8 ? end : at + length;  // look inside it from here on
            at += 8;
            continue;
        }
        if (std::memcmp(box + 4, "ihdr", 4) == 0) {
            std::uint8_t ihdr[8];
            if (!ReadExactly(source, ihdr, sizeof ihdr)) return false;
            *height = Big32(ihdr);
            *width = Big32(ihdr + 4);
            return true;
        }
        // Also guarantees progress: a length of 0 would repeat the same box forever.
        if (length < 8) return false;  // extended or open-ended boxes never come before the header
        at += length;
    }
    return false;
}

}  // namespace

bool ProbeImageSize(TImageSource& source, std::uint32_t* width, std::uint32_t* height) {
    *width = 0;
    *height = 0;
    std::uint8_t magic[12];
    // Only two bytes at first, because a JPEG or bare code stream must be continued right after
    // them. The source must stand at the picture's first byte.
    if (!ReadExactly(source, magic, 2)) return false;
    bool ok = false;
    if (magic[0] == 0xFF && magic[1] == 0xD8) {
        ok = JpegSize(source, width, height);
    } else if (magic[0] == 0xFF && magic[1] == 0x4F) {
        ok = J2kSize(source, width, height);
    } else if (ReadExactly(source, magic + 2, 6)) {
        static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        // The first 8 bytes are compared before the last 4 are read, since for a PNG those 4
        // already belong to the first chunk.
        static const std::uint8_t kJp2[12] = {0, 0, 0, 12, 'j', 'P', ' ', ' ', '\r', '\n', 0x87, '\n'};
        if (std::memcmp(magic, kPng, 8) == 0)
            ok = PngSize(source, width, height);
        else if (std::memcmp(magic, kJp2, 8) == 0 && ReadExactly(source, magic + 8, 4) &&
                 std::memcmp(magic + 8, kJp2 + 8, 4) == 0)
            ok = Jp2Size(source, width, height);
    }
    // A helper can succeed with a zero side, such as a JPEG frame that leaves its height open;
    // that counts as failure and both sizes are cleared.
    if (ok && *width > 0 && *height > 0) return true;
    *width = 0;
    *height = 0;
    return false;
}

bool ReadImageSize(const TString& fileName, std::uint32_t* width, std::uint32_t* height) {
    *width = 0;
    *height = 0;
    TFile* file = FileOpen(fileName.CStr(), kFileRead);
    if (!file) return false;
    TFileImageSource source(file);
    const bool ok = ProbeImageSize(source, width, height);
    // The source only borrows the handle, so it is closed here whether or not the probe succeeded.
    FileClose(file);
    return ok;
}

}  // namespace TS50
