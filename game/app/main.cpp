#include "core/system/commandline.h"
#include "game/app/startgame.h"

int main(int argc, char** argv) {
    return Brassmoor::BrassmoorMain(TS50::JoinCommandLine(argc - 1, argv + 1).c_str());
}
