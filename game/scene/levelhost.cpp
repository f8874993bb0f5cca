#include "game/scene/levelhost.h"

namespace Brassmoor {

using TS50::TString;

void LevelHost::OpenNamed(const char* puzzleClass, const TString& name) {
    MinigameArgs args;
    args.name = name;
    OpenMinigame(puzzleClass, args);
}

void LevelHost::actionMgPhoto(TString name, TString item) {
    MinigameArgs args;
    args.name = name;
    args.item = item;
    OpenMinigame("MinigamePhoto", args);
}

void LevelHost::actionMgBubbles(TString name, TString item) {
    MinigameArgs args;
    args.name = name;
    args.item = item;
    OpenMinigame("MinigameBubbles", args);
}

void LevelHost::actionMgCode(TString name, int code) {
    MinigameArgs args;
    args.name = name;
    args.code = code;
    OpenMinigame("MinigameCode", args);
}

void LevelHost::actionMgCode2(TString name, int code) {
    MinigameArgs args;
    args.name = name;
    args.code = code;
    OpenMinigame("MinigameCode2", args);
}

void LevelHost::actionMgCode3(TString name, int code) {
    MinigameArgs args;
    args.name = name;
    args.code = code;
    OpenMinigame("MinigameCode3", args);
}

void LevelHost::actionMgFinal(TString name, TString animation, int ms) {
    MinigameArgs args;
    args.name = name;
    args.animation = animation;
    args.durationMs = ms;
    OpenMinigame("MinigameBonus", args);
}

void LevelHost::actionMgPhotoExt(TString name) { OpenNamed("MinigamePhotoExt", name); }
void LevelHost::actionMgSpy(TString name) { OpenNamed("MinigameSpy", name); }
void LevelHost::actionMgRot(TString name) { OpenNamed("MinigameRot", name); }
void LevelHost::actionMgRot2(TString name) { OpenNamed("MinigameRot2", name); }
void LevelHost::actionMgPair(TString name) { OpenNamed("MinigamePair", name); }
void LevelHost::actionMgAds(TString name) { OpenNamed("MinigameAds", name); }
void LevelHost::actionMgZX(TString name) { OpenNamed("MinigameZX", name); }
void LevelHost::actionMgZX2(TString name) { OpenNamed("MinigameZX2", name); }
void LevelHost::actionMgChain(TString name) { OpenNamed("MinigameChain", name); }
void LevelHost::actionMgCircle(TString name) { OpenNamed("MinigameCircle", name); }
void LevelHost::actionMgWater(TString name) { OpenNamed("MinigameWater", name); }
void LevelHost::actionMgPhotoSqrt(TString name) { OpenNamed("MinigamePhotoSqrt", name); }
void LevelHost::actionMgPhotoSqrt2(TString name) { OpenNamed("MinigamePhotoSqrt2", name); }
void LevelHost::actionMgAstro(TString name) { OpenNamed("MinigameAstro", name); }
void LevelHost::actionMgTable(TString name) { OpenNamed("MinigameTable", name); }
void LevelHost::actionMgRomb(TString name) { OpenNamed("MinigameRomb", name); }
void LevelHost::actionMgPath(TString name) { OpenNamed("MinigamePath", name); }
void LevelHost::actionMgPento(TString name) { OpenNamed("MinigamePento", name); }
void LevelHost::actionMgBox(TString name) { OpenNamed("MinigameBox", name); }
void LevelHost::actionMgWt(TString name) { OpenNamed("MinigameWt", name); }
void LevelHost::actionMgPlitka(TString name) { OpenNamed("MinigamePlitka", name); }
void LevelHost::actionMgKran(TString name) { OpenNamed("MinigameKran", name); }
void LevelHost::actionMgTestLock(TString name) { OpenNamed("MinigameTestLock", name); }

}  // namespace Brassmoor
