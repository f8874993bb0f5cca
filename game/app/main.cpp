#include "core/system/commandline.h"
#include "game/app/startgame.h"
#include "samples/samplewindows.h"

int main(int argc, char** argv) {
    // The sample dialog's window types stay until the game has its menu.
    return Brassmoor::BrassmoorMain(TS50::JoinCommandLine(argc - 1, argv + 1).c_str(), Brassmoor::SampleWindowTypes());
}
