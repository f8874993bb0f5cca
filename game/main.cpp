/*
 * Passes the command-line arguments, joined by single spaces, to BrassmoorMain and returns its
 * result.
 */
#include <string>

#include "game/startup/startgame.h"

int main(int argc, char** argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    return Brassmoor::BrassmoorMain(line.c_str());
}
