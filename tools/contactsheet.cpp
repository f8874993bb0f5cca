// Draws a walk's contact sheet: the screenshots a walk kept in its folder ("<n>-<scene>-<label>.png"), in the
// order they were taken, a quarter of their size, six to a row, into "sheet.png" in the same folder.
//
//   tool_contactsheet <walk folder>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/image/imagecodec.h"
#include "core/image/imagestream.h"
#include "tools/common/pngwrite.h"
#include "tools/common/toolfiles.h"

namespace {

namespace fs = std::filesystem;
using namespace TS50;

// Each shot is stretched into this box whatever its own size, so 1024 by 768 is the size that
// comes out as a true quarter. The sheet is always 6 * 256 = 1536 pixels wide.
constexpr std::uint32_t kThumbWidth = 256, kThumbHeight = 192, kColumns = 6;

int Fail(const std::string& why) {
    std::fprintf(stderr, "tool_contactsheet: %s\n", why.c_str());
    return 1;
}

// The shot's number, from the digits before the first '-'; 0 for files that are no shot.
unsigned ShotNumber(const std::string& name) {
    const std::size_t dash = name.find('-');
    // At most six digits are let through, so std::stoul below can neither overflow nor throw. A
    // name without a dash, such as the "sheet.png" of an earlier run, gives 0 and so never becomes
    // part of a new sheet.
    if (dash == 0 || dash == std::string::npos || dash > 6) return 0;
    for (std::size_t i = 0; i < dash; ++i)
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
    return static_cast<unsigned>(std::stoul(name.substr(0, dash)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return Fail("usage: tool_contactsheet <walk folder>");
    const fs::path folder = argv[1];
    std::error_code error;
    std::vector<std::pair<unsigned, fs::path>> shots;
    // With an error code the iterator's constructor does not throw on a folder that cannot be
    // opened; the loop then has no entries, and the check after it reports the reason.
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".png" && ShotNumber(name) > 0)
            shots.emplace_back(ShotNumber(name), entry.path());
    }
    if (error) return Fail(folder.string() + ": " + error.message());
    if (shots.empty()) return Fail("no screenshots in " + folder.string());
    // The pairs sort by number first, so shot 10 follows shot 9, which sorting by name would not
    // give. Equal numbers fall back to the path.
    std::sort(shots.begin(), shots.end());

    // Rounds up, so a partly filled last row counts: 13 shots give (13 + 5) / 6 = 3 rows.
    const auto rows = static_cast<std::uint32_t>((shots.size() + kColumns - 1) / kColumns);
    const std::uint32_t width = kThumbWidth * kColumns, height = kThumbHeight * rows;
    // Opaque black is what remains in the unused cells of the last row and in the cell of a shot
    // that fails below.
    std::vector<std::uint32_t> sheet(static_cast<std::size_t>(width) * height, 0xFF000000u);
    for (std::size_t i = 0; i < shots.size(); ++i) {
        std::string bytes;
        if (!toolfiles::ReadFile(shots[i].second.string(), &bytes)) continue;
        TMemoryImageSource source(bytes.data(), bytes.size());
        std::uint8_t* decoded = nullptr;
        std::uint32_t w = 0, h = 0;
        // The buffer is released with std::free on this path as well; it is still null if the
        // decoder never set it, which std::free accepts.
        if (!DecodePng(source, shots[i].second.string().c_str(), &decoded, &w, &h, nullptr) || w == 0 || h == 0) {
            std::free(decoded);
            std::fprintf(stderr, "tool_contactsheet: %s is no picture; its place stays black\n",
                         shots[i].second.string().c_str());
            continue;
        }
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(decoded);
        // The cell follows from the shot's index, so a skipped shot does not move the later ones.
        // Shot index 8 lands in column 2, row 1: left 512, top 192.
        const std::uint32_t left = static_cast<std::uint32_t>(i % kColumns) * kThumbWidth;
        const std::uint32_t top = static_cast<std::uint32_t>(i / kColumns) * kThumbHeight;
        for (std::uint32_t y = 0; y < kThumbHeight; ++y) {
            for (std::uint32_t x = 0; x < kThumbWidth; ++x) {
                // Takes the nearest source pixel without smoothing. For a width of 1024, x = 255
                // reads column 1020; as x stays below 256, sx stays below w.
                const std::uint32_t sx = x * w / kThumbWidth, sy = y * h / kThumbHeight;
                sheet[static_cast<std::size_t>(top + y) * width + left + x] =
                    pixels[static_cast<std::size_t>(sy) * w + sx] | 0xFF000000u;
            }
        }
        std::free(decoded);
    }
    const std::string png = pngwrite::EncodeArgb(width, height, sheet.data());
    std::string why;
    if (png.empty() || !toolfiles::WriteFile((folder / "sheet.png").string(), png, &why))
        return Fail("the sheet could not be written: " + why);
    return 0;
}
