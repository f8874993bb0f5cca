#pragma once

#include <cstdint>

#include "core/base/tstring.h"
#include "core/file/file.h"
#include "core/image/imagestream.h"

namespace TS50 {

// Image files through the engine's file layer, so loose files, archive entries and memory files all work. The
// codecs themselves are in imagecodec.h. A missing file fails without a log line; a corrupt one is logged.
// Decoded buffers are width x height pixels, bytes blue, green, red, alpha, rows without padding; encoders take
// a row pitch in bytes.

// A decoder's view of an open engine file (not owned).
class TFileImageSource : public TImageSource {
public:
    explicit TFileImageSource(TFile* file) : mFile(file) {}
    std::uint32_t Read(void* buffer, std::uint32_t count) override { return FileRead(mFile, buffer, count); }
    bool Seek(std::uint64_t position) override;
    std::uint64_t Tell() override;
    std::uint64_t Size() override;

private:
    TFile* mFile;
};

// An encoder's view of an engine file open for writing (not owned).
class TFileImageSink : public TImageSink {
public:
    explicit TFileImageSink(TFile* file) : mFile(file) {}
    std::uint32_t Write(const void* buffer, std::uint32_t count) override { return FileWrite(mFile, buffer, count); }

private:
    TFile* mFile;
};

// hasAlpha may be null.
bool ReadPng(const TString& fileName, std::uint8_t** pixels, std::uint32_t* width, std::uint32_t* height,
             bool* hasAlpha);
// The quality is ignored; PNG is lossless.
bool WritePng(const TString& fileName, float quality, std::uint32_t width, std::uint32_t height,
              std::uint32_t pitchBytes, const std::uint8_t* pixels);
bool ReadJpeg(const TString& fileName, std::uint8_t** pixels, std::uint32_t* width, std::uint32_t* height);
// quality runs from 0 to 1.
bool WriteJpeg(const TString& fileName, float quality, std::uint32_t width, std::uint32_t height,
               std::uint32_t pitchBytes, const std::uint8_t* pixels);
bool ReadJp2(const TString& fileName, std::uint8_t** pixels, std::uint32_t* width, std::uint32_t* height,
             bool* hasAlpha);

// The size of a picture file read from its header (see ProbeImageSize); false without a log line when the file
// is missing or no picture.
bool ReadImageSize(const TString& fileName, std::uint32_t* width, std::uint32_t* height);

// Release functions of the decoders. All decoders allocate the same way, so each of them (and
// FreeDecodedPixels, whatever the file name says) frees any decoded buffer. Null is allowed.
void FreePngPixels(std::uint8_t* pixels);
void FreeJpegPixels(std::uint8_t* pixels);
void FreeJp2Pixels(std::uint8_t* pixels);
void FreeDecodedPixels(std::uint8_t* pixels, const TString& fileName);

}  // namespace TS50
