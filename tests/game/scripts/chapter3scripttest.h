#pragma once

#include <string>

#include "tests/support/game/scenelogictest.h"

namespace sample_test {

// A compiled scene of chapter 3 run by the real logic on its generated folder. An opened puzzle is written with its
// code and closing animation.
class Chapter3ScriptTest : public SceneLogicTest {
protected:
    Chapter3ScriptTest() { host_.openedAs = OpenedWithCodeAndAnimation; }

    // The scene ("31") built anew; the one before goes first, pictures and all.
    void Enter(const std::string& scene) {
        Leave();
        SceneLogicTest::Enter(scene);
    }
    // A saved flag of a scene's picture or sector: 1 shown or enabled, 0 not, -1 never saved.
    int Saved(const std::string& scene, const std::string& name) { return Flag("levels/" + scene + "_" + name); }
    // A task with the item complete, as when the player has gathered it.
    void Give(const char* task, const char* item, int count) {
        if (!items_->logicTaskExist(task)) items_->actionTaskAdd(task, item, count, "", 0);
        while (items_->GetItemCount(item) < count) items_->actionItemAdd(item);
    }
};

}  // namespace sample_test
