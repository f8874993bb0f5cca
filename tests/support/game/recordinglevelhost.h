#pragma once

#include <string>
#include <vector>

#include "core/base/tstring.h"
#include "game/scene/levelhost.h"
#include "game/scene/levellogic.h"
#include "game/scene/minigameargs.h"

namespace game_test {

// "open <class> <name>": what a scene that only opens puzzles by name is checked for.
inline std::string OpenedByName(const TS50::TString& puzzleClass, const Brassmoor::MinigameArgs& args) {
    return "open " + std::string(puzzleClass.CStr()) + " " + args.name.CStr();
}
// The name, then the code and the closing animation with its length where the scene gives them.
inline std::string OpenedWithCodeAndAnimation(const TS50::TString& puzzleClass, const Brassmoor::MinigameArgs& args) {
    std::string line = OpenedByName(puzzleClass, args);
    if (args.code != 0) line += " code " + std::to_string(args.code);
    if (!args.animation.IsEmpty())
        line += " animation " + std::string(args.animation.CStr()) + " " + std::to_string(args.durationMs);
    return line;
}
// Every argument an opener can give, given or not.
inline std::string OpenedWithEveryArgument(const TS50::TString& puzzleClass, const Brassmoor::MinigameArgs& args) {
    return OpenedByName(puzzleClass, args) + " item '" + args.item.CStr() + "' code " + std::to_string(args.code) +
           " animation '" + args.animation.CStr() + "' " + std::to_string(args.durationMs) + " ms";
}

// The game window's part of a scene's logic, recorded as one line per command. Each test chooses how an opened
// puzzle and an ambience's volume are written, so that a line names just the arguments it checks.
class RecordingLevelHost : public Brassmoor::LevelHost {
public:
    using OpenedAs = std::string (*)(const TS50::TString& puzzleClass, const Brassmoor::MinigameArgs& args);
    // An ambience's line: without its volume, with its first three characters ("0.2"), or with all of them.
    enum class Volume { kNone, kShort, kFull };

    void actionChangeLevel(TS50::TString level, int dx, int dy) override {
        calls.push_back("change " + std::string(level.CStr()) + " " + std::to_string(dx) + " " + std::to_string(dy) +
                        (logic && logic->IsRunning() ? " inside a run" : ""));
    }
    void actionQuit(TS50::TString level) override { calls.push_back("quit " + std::string(level.CStr())); }
    void actionQuitPuzzle(TS50::TString level, int n) override {
        calls.push_back("quitpuzzle " + std::string(level.CStr()) + " " + std::to_string(n));
    }
    void PlayMusic(const TS50::TString& name) override { calls.push_back("music " + std::string(name.CStr())); }
    void SetAmbientVolume(const TS50::TString& name, float volume) override {
        const std::string text = std::to_string(volume);
        calls.push_back("ambient " + std::string(name.CStr()) +
                        (volumeAs == Volume::kNone    ? ""
                         : volumeAs == Volume::kShort ? " " + text.substr(0, 3)
                                                      : " " + text));
    }
    void OpenMinigame(const TS50::TString& puzzleClass, const Brassmoor::MinigameArgs& args) override {
        calls.push_back(openedAs(puzzleClass, args));
    }

    std::vector<std::string> calls;
    OpenedAs openedAs = OpenedByName;
    Volume volumeAs = Volume::kNone;
    const Brassmoor::LevelLogic* logic = nullptr;  // when set, a scene change notes whether it came from a run
};

}  // namespace game_test
