/*
 * Connects the image codecs to the engine's file layer. Each read or write function opens the
 * file, wraps the handle in a source or sink that borrows it, and passes that to the codec, whose
 * answer it returns. TOpenFile owns the handle and outlives the wrapper, because it is declared
 * first.
 */
#include "core/image/imagefile.h"

#include <cstdlib>
#include <string>

#include "core/image/imagecodec.h"

namespace TS50 {

bool TFileImageSource::Seek(std::uint64_t position) {
    // FileSeek takes a signed 32-bit offset, so anything above 0x7FFFFFFF would turn negative in
    // the cast. The position just past the last byte is allowed.
    if (position > 0x7FFFFFFFu || position > Size()) return false;
    FileSeek(mFile, static_cast<std::int32_t>(position), kSeekStart);
    // Success is judged by where the file really stands afterwards.
    return static_cast<std::uint64_t>(FileTell(mFile)) == position;
}

std::uint64_t TFileImageSource::Tell() {
    // A negative position, the file layer's failure, reads as 0, so callers cannot tell it from
    // the start of the file.
    const std::int32_t at = FileTell(mFile);
    return at < 0 ? 0 : static_cast<std::uint64_t>(at);
}

std::uint64_t TFileImageSource::Size() { return mFile ? mFile->Size() : 0; }

namespace {

// Closes the handle on every way out.
struct TOpenFile {
    TFile* file;
    TOpenFile(const TString& name, int mode) : file(FileOpen(name.CStr(), mode)) {}
    ~TOpenFile() { FileClose(file); }
    // A copy would close the same handle a second time.
    TOpenFile(const TOpenFile&) = delete;
    TOpenFile& operator=(const TOpenFile&) = delete;
};

void ClearOut(std::uint8_t** pixels, std::uint32_t* width, std::uint32_t* height) {
    *pixels = nullptr;
    *width = 0;
    *height = 0;
}

}  // namespace

bool ReadPng(const TString& fileName, std::uint8_t** pixels, std::uint32_t* width, std::uint32_t* height,
             bool* hasAlpha) {
    // Cleared before the open, so a missing file also leaves a null buffer and zero sizes.
    ClearOut(pixels, width, height);
    if (hasAlpha) *hasAlpha = false;
    TOpenFile in(fileName, kFileRead);
    if (!in.file) return false;
    TFileImageSource source(in.file);
    return DecodePng(source, fileName.CStr(), pixels, width, height, hasAlpha);
}

// The unnamed quality keeps the parameter list equal to WriteJpeg's.
bool WritePng(const TString& fileName, float, std::uint32_t width, std::uint32_t height, std::uint32_t pitchBytes,
              const std::uint8_t* pixels) {
    TOpenFile out(fileName, kFileWrite);
    if (!out.file) return false;
    TFileImageSink sink(out.file);
    return EncodePng(sink, fileName.CStr(), width, height, pitchBytes, pixels);
}

bool ReadJpeg(const TString& fileName, std::uint8_t** pixels, std::uint32_t* width, std::uint32_t* height) {
    ClearOut(pixels, width, height);
    TOpenFile in(fileName, kFileRead);
    if (!in.file) return false;
    TFileImageSource source(in.file);
    return DecodeJpeg(source, fileName.CStr(), pixels, width, height);
}

bool WriteJpeg(const TString& fileName, float quality, std::uint32_t width, std::uint32_t height,
               std::uint32_t pitchBytes, const std::uint8_t* pixels) {
    TOpenFile out(fileName, kFileWrite);
    if (!out.file) return false;
    TFileImageSink sink(out.file);
    return EncodeJpeg(sink, fileName.CStr(), quality, width, height, pitchBytes, pixels);
}

// Unlike in ReadPng, hasAlpha must not be null here: it is written without a check.
bool ReadJp2(const TString& fileName, std::uint8_t** pixels, std::uint32_t* width, std::uint32_t* height,
             bool* hasAlpha) {
    ClearOut(pixels, width, height);
    *hasAlpha = false;
    TOpenFile in(fileName, kFileRead);
    if (!in.file) return false;
    TFileImageSource source(in.file);
    return DecodeJp2(source, fileName.CStr(), pixels, width, height, hasAlpha);
}

// std::free pairs with the C allocator of the decoders; one that allocated with new[] would break
// these functions.
void FreePngPixels(std::uint8_t* pixels) { std::free(pixels); }
void FreeJpegPixels(std::uint8_t* pixels) { std::free(pixels); }
void FreeJp2Pixels(std::uint8_t* pixels) { std::free(pixels); }
void FreeDecodedPixels(std::uint8_t* pixels, const TString&) { std::free(pixels); }

}  // namespace TS50
