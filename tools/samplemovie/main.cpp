// Writes the sample movie of the game data: the test pattern with a walking band, 160 x 120 at 25 frames a second
// for six seconds, so that it still plays when the headless run takes its screenshot at three.
#include <cstdio>
#include <string>

#include "tools/common/toolfiles.h"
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
    std::string error = "the encoder refused the options";
    if (movie.empty() || !toolfiles::WriteFile(argv[1], movie, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    return 0;
}
