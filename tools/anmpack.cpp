// Packs a folder of PNG frames into a sprite animation: the frames side by side in one sheet picture, written
// next to an ".anm" file that cuts the sheet back into frames.
//
//   tool_anmpack <frames folder> <description> <output.anm>
//
// The frames are the folder's ".png" files in name order. The description has one "key value" line per setting
// ('#' starts a comment): name (the sequence name), source, sheet (the sheet's file name; default: the output's
// name with ".png"), regx and regy (the point of each frame it is drawn by; default: the frame's centre).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/anim/anmfile.h"
#include "core/image/imagecodec.h"
#include "core/image/imagestream.h"
#include "tools/common/pngwrite.h"
#include "tools/common/toolfiles.h"

namespace {

namespace fs = std::filesystem;
using namespace TS50;

// One decoded picture. Its pixels run row by row with width entries to a row, so pixels.size()
// equals width * height, which the row copies in main rely on.
struct Frame {
    std::string file;
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
};

// Splits each line at the first blanks after the key. The line "name  walk cycle  # test" gives
// the key "name" and the value "walk cycle". A key alone gets an empty value, a repeated key keeps
// its last value, and blank lines are dropped.
std::map<std::string, std::string> ReadDescription(const std::string& text) {
    std::map<std::string, std::string> settings;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // The cut applies anywhere in the line, so a value cannot contain '#'. Without one, find
        // gives npos and the line stays whole.
        line = line.substr(0, line.find('#'));
        std::istringstream fields(line);
        std::string key, value;
        if (fields >> key) {
            std::getline(fields >> std::ws, value);
            while (!value.empty() && (value.back() == '\r' || value.back() == ' ')) value.pop_back();
            settings[key] = value;
        }
    }
    return settings;
}

bool LoadFrame(const fs::path& path, Frame* frame) {
    std::string bytes;
    if (!toolfiles::ReadFile(path.string(), &bytes)) return false;
    TMemoryImageSource source(bytes.data(), bytes.size());
    std::uint8_t* pixels = nullptr;
    if (!DecodePng(source, path.string().c_str(), &pixels, &frame->width, &frame->height, nullptr)) return false;
    frame->file = path.filename().string();
    frame->pixels.resize(std::size_t{frame->width} * frame->height);
    // The decoder hands over a buffer that has to be freed here, so the pixels are copied into the
    // vector first.
    std::copy_n(reinterpret_cast<const std::uint32_t*>(pixels), frame->pixels.size(), frame->pixels.begin());
    std::free(pixels);
    return true;
}

int Fail(const std::string& why) {
    std::fprintf(stderr, "tool_anmpack: %s\n", why.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: tool_anmpack <frames folder> <description> <output.anm>");
    const fs::path folder = argv[1], descriptionPath = argv[2], output = argv[3];

    std::string descriptionText, error;
    if (!toolfiles::ReadFile(descriptionPath.string(), &descriptionText, &error)) return Fail(error);
    std::map<std::string, std::string> description = ReadDescription(descriptionText);

    std::vector<fs::path> files;
    std::error_code listed;
    // With the error code passed, a folder that cannot be opened gives an empty loop rather than
    // an exception, so listed is tested before an empty list is reported as missing frames. The
    // extension match is case-sensitive: "a.PNG" is skipped.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, listed))
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    if (listed) return Fail("cannot list " + folder.string() + ": " + listed.message());
    if (files.empty()) return Fail("no .png frames in " + folder.string());
    // Directory order is unspecified, and names compare as text: "walk10.png" comes before
    // "walk2.png", so frame numbers need leading zeros.
    std::sort(files.begin(), files.end());

    std::vector<Frame> frames(files.size());
    // Summed in 64 bits so that many wide frames cannot wrap round before CheckImageSize sees the
    // total, which happens ahead of the narrowing casts and the allocation below.
    std::uint64_t sheetWidth = 0, sheetHeight = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!LoadFrame(files[i], &frames[i])) return Fail("cannot decode " + files[i].string());
        sheetWidth += frames[i].width;
        sheetHeight = std::max<std::uint64_t>(sheetHeight, frames[i].height);
    }
    if (!CheckImageSize(sheetWidth, sheetHeight, "PNG", "sheet")) return Fail("the frames make too large a sheet");

    TAnmContents contents;
    contents.sequenceName = description.count("name") ? description["name"].c_str() : output.stem().string().c_str();
    contents.source = description["source"].c_str();
    const std::string sheetName = description.count("sheet") ? description["sheet"] : output.stem().string() + ".png";
    contents.imageName = sheetName.c_str();
    contents.sheetWidth = static_cast<std::int32_t>(sheetWidth);
    contents.sheetHeight = static_cast<std::int32_t>(sheetHeight);

    // Starts as all zeros, which is transparent. Frames of 10x20 and 12x16 give a 22x20 sheet with
    // the second at x = 10, aligned to the top, and rows 16 to 19 under it stay clear.
    std::vector<std::uint32_t> sheet(sheetWidth * sheetHeight, 0);
    std::int32_t x = 0;
    for (const Frame& frame : frames) {
        for (std::uint32_t row = 0; row < frame.height; ++row)
            std::copy_n(&frame.pixels[std::size_t{row} * frame.width], frame.width,
                        &sheet[std::size_t{row} * sheetWidth + static_cast<std::size_t>(x)]);
        TAnimationFrame record;
        record.name = fs::path(frame.file).stem().string().c_str();
        record.x = x;
        record.width = static_cast<std::int32_t>(frame.width);
        record.height = static_cast<std::int32_t>(frame.height);
        // One regx serves all frames, while the default follows each frame's own size: a width of
        // 25 gives 12. An empty value, or one that does not start with a number, counts as 0.
        record.regx = description.count("regx") ? std::atoi(description["regx"].c_str()) : record.width / 2;
        record.regy = description.count("regy") ? std::atoi(description["regy"].c_str()) : record.height / 2;
        contents.frames.push_back(record);
        x += record.width;
    }

    const std::string png = pngwrite::EncodeArgb(static_cast<std::uint32_t>(sheetWidth),
                                                 static_cast<std::uint32_t>(sheetHeight), sheet.data());
    if (png.empty()) return Fail("cannot encode the sheet");
    const fs::path sheetPath = output.parent_path() / sheetName;
    // The sheet goes out first, so a failure here leaves no new .anm naming a sheet that was not
    // written.
    if (!toolfiles::WriteFile(sheetPath.string(), png, &error)) return Fail(error);
    const std::string anm = WriteAnmFile(contents);
    if (!toolfiles::WriteFile(output.string(), anm, &error)) return Fail(error);
    std::printf("%s: %zu frames on a %llux%llu sheet %s\n", output.string().c_str(), frames.size(),
                static_cast<unsigned long long>(sheetWidth), static_cast<unsigned long long>(sheetHeight),
                sheetPath.string().c_str());
    return 0;
}
