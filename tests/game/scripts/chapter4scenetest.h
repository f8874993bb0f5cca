#pragma once

#include <string>

#include "tests/support/game/scenelogictest.h"

namespace sample_test {

// "open <class> <name> item '<item>' animation '<animation>' <length> ms": chapter 4's puzzles hand back items.
inline std::string OpenedWithItemAndAnimation(const TS50::TString& puzzleClass, const Brassmoor::MinigameArgs& args) {
    return OpenedByName(puzzleClass, args) + " item '" + args.item.CStr() + "' animation '" + args.animation.CStr() +
           "' " + std::to_string(args.durationMs) + " ms";
}

// A chapter-4 scene's compiled script run by the real logic on the generated scene, one scene a fixture, with the
// chapter's piece task already given.
class Chapter4SceneTest : public SceneLogicTest {
protected:
    explicit Chapter4SceneTest(const char* scene) : SceneLogicTest(scene) {
        host_.openedAs = OpenedWithItemAndAnimation;
    }

    void SetUp() override {
        SceneLogicTest::SetUp();
        if (HasFatalFailure()) return;
        items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    }

    // The scene built anew from the player's values, as on every visit.
    void Enter() {
        SceneLogicTest::Enter(scene_);
        // Hidden pictures load as the loader gets to them; a click's hit test needs their pixels at once.
        images_->LoadPicturesNow();
    }
    // A saved flag of the scene's picture or sector: 1 shown or enabled, 0 not, -1 never saved.
    int Saved(const std::string& name) { return Flag(Dir() + "_" + name); }
    void Give(const char* item, int count) {
        for (int i = 0; i < count; ++i) items_->actionItemAdd(item);
    }
    // The shown picture the hint points at (its centre) after a hint request, or "none".
    std::string HintTarget() {
        return SceneLogicTest::HintTarget([this](const PictureRecord& p, float x, float y) {
            return Shown(LeafOf(p.name)) && x == p.x + p.w / 2 && y == p.y + p.h / 2;
        });
    }
};

}  // namespace sample_test
