// Writes pictures of the game's data as PNG files, decoded the way the engine decodes a texture name (the file
// found by its extensions, a JPEG's ".mask.png" companion or a mask option merged into its alpha, "noalpha"
// making it opaque), so that another program can draw the very pixels the game draws:
//
//   tool_pictureexport <data folder> <list file> <output folder>
//
// The data folder is the one the game runs on (the staged assets, the sample archive beside them); each line of
// the list is "<PNG file name> <texture name>". Every picture that cannot be read is named on standard error,
// and the exit code is then 1; the others are written all the same.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/file/filenames.h"
#include "core/render/texturedata.h"
#include "tools/common/pngwrite.h"
#include "tools/common/toolfiles.h"

namespace {

using namespace TS50;

// Storage in memory: the decoded pixels as Load hands them over.
class MemoryTextureData final : public TTextureData {
public:
    std::vector<std::uint32_t> pixels;

    void ReleaseDeviceObjects() override {}
    void Restore() override {}
    bool WritePixels(std::uint32_t w, std::uint32_t h, const std::uint8_t* bytes) override {
        pixels.resize(std::size_t{w} * h);
        const auto* source = reinterpret_cast<const std::uint32_t*>(bytes);
        const bool alpha = (flags & kAlpha) != 0;
        for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = alpha ? source[i] : (source[i] | 0xFF000000u);
        return true;
    }
    bool Create(std::uint32_t w, std::uint32_t h, bool) override {
        storageWidth = w;
        storageHeight = h;
        return true;
    }
    void CopyPixelsTo(std::int32_t, std::int32_t, const TRect*, const std::shared_ptr<TTexture>&) override {}
    void Clear() override {}
    bool Lock(std::uint32_t**, std::int32_t*, int) override { return false; }
    void Unlock() override {}
    bool HasStorage() const override { return true; }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <data folder> <list file> <output folder>\n", argv[0]);
        return 2;
    }
    std::string list;
    std::string error;
    if (!toolfiles::ReadFile(argv[2], &list, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    const std::string output = argv[3];
    if (chdir(argv[1]) != 0) {
        std::fprintf(stderr, "cannot enter %s\n", argv[1]);
        return 2;
    }
    ClearFileTable();
    InitFileSystem();
    int failed = 0, written = 0;
    std::istringstream lines(list);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string file, name;
        if (!(fields >> file >> name)) continue;
        if (file.find('/') != std::string::npos || file.find("..") != std::string::npos) {
            std::fprintf(stderr, "%s: the PNG's name must be a plain file name\n", file.c_str());
            ++failed;
            continue;
        }
        MemoryTextureData data;
        data.flags = TTextureData::kAlphaFromFile;
        if (!data.Load(TString(name.c_str()), TString()) || data.pixels.empty()) {
            std::fprintf(stderr, "%s: cannot be read\n", name.c_str());
            ++failed;
            continue;
        }
        const std::string png = pngwrite::EncodeArgb(data.width, data.height, data.pixels.data());
        if (png.empty() || !toolfiles::WriteFile(output + "/" + file, png, &error)) {
            std::fprintf(stderr, "%s: cannot be written %s\n", file.c_str(), error.c_str());
            ++failed;
            continue;
        }
        ++written;
    }
    std::fprintf(stderr, "%d pictures written\n", written);
    return failed == 0 ? 0 : 1;
}
