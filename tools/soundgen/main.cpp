// Writes the sample game's sounds into a folder: music_loop.ogg (the menu music, played looping) and click.ogg.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/common/toolfiles.h"
#include "tools/soundgen/vorbisencode.h"

namespace {

// The encoder reports a refusal as an empty result, which is caught here so that no empty file is
// written. Each failure prints its own message, and the caller needs only the bool.
bool Write(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (bytes.empty()) {
        std::fprintf(stderr, "tool_soundgen: the encoder refused %s\n", path.c_str());
        return false;
    }
    std::string error;
    if (toolfiles::WriteFile(path, bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "tool_soundgen: %s\n", error.c_str());
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    constexpr int kMusicRate = 22050;
    constexpr int kClickRate = 44100;
    // The && stops at the first failure, so click.ogg is not even synthesised when the music
    // fails. Each rate goes to both the generator and the encoder; if the two differed, pitch and
    // length would shift.
    const bool ok =
        Write(folder + "/music_loop.ogg",
              soundgen::EncodeVorbis(soundgen::MusicLoop(kMusicRate), 1, kMusicRate, 0.2f)) &&
        Write(folder + "/click.ogg", soundgen::EncodeVorbis(soundgen::Click(kClickRate), 1, kClickRate, 0.4f));
    return ok ? 0 : 1;
}
