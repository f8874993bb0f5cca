// Writes the sample movie of the game data: the test pattern with a walking band, 160 x 120 at 25 frames a second
// for six seconds, so that it still plays when the headless run takes its screenshot at three.
#include <cstdio>
#include <fstream>

#include "tools/samplemovie/samplemovie.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.ogv\n", argv[0]);
        return 2;
    }
    samplemovie::Options options;
    options.pictureWidth = 160;
    options.pictureHeight = 120;
    options.frames = 150;
    options.moving = true;
    const std::string movie = samplemovie::Make(options);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(movie.data(), static_cast<std::streamsize>(movie.size()));
    if (movie.empty() || !out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
