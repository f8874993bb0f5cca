/*
 * Turns each row of the opener table into a method that packs its parameters into a MinigameArgs
 * and hands them, with the puzzle class's name as text, to the virtual OpenMinigame.
 */
#include "game/scene/levelhost.h"

namespace Brassmoor {

using TS50::TString;

MinigameArgs LevelHost::OpenerArgs(const TString& name) {
    MinigameArgs args;
    args.name = name;
    return args;
}

MinigameArgs LevelHost::OpenerArgs(const TString& name, const TString& item) {
    MinigameArgs args = OpenerArgs(name);
    args.item = item;
    return args;
}

MinigameArgs LevelHost::OpenerArgs(const TString& name, int code) {
    MinigameArgs args = OpenerArgs(name);
    args.code = code;
    return args;
}

MinigameArgs LevelHost::OpenerArgs(const TString& name, const TString& animation, int ms) {
    MinigameArgs args = OpenerArgs(name);
    args.animation = animation;
    args.durationMs = ms;
    return args;
}

// A row's kind picks the parameter list, and the argument types then pick the overload: Code
// passes (name, code) and fills args.code.
#define BRASSMOOR_OPENER_DEFINE(lua, reach, puzzleClass, kind)                \
    void LevelHost::lua(BRASSMOOR_OPENER_PARAMS_##kind(TString)) {            \
        OpenMinigame(#puzzleClass, OpenerArgs(BRASSMOOR_OPENER_ARGS_##kind)); \
    }
BRASSMOOR_OPENERS(BRASSMOOR_OPENER_DEFINE)
#undef BRASSMOOR_OPENER_DEFINE

}  // namespace Brassmoor
