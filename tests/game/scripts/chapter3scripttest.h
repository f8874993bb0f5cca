#pragma once

#include <map>
#include <string>
#include <vector>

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
    // In the scene entered, the pictures lying there for the other rooms (the code for 34, apples for 32,
    // postcards for 33) stay while no task asks for them, and the hint points at the first puzzle piece; once the
    // rooms' tasks and the piece task stand, the hint points at the code and clicks take each picture and the first
    // and last puzzle pieces, which gives the task items these counts.
    void ExpectOtherRoomsPiecesTakenOnlyForTheirTasks(const std::vector<const char*>& others, const char* firstPiece,
                                                      const char* lastPiece, const std::map<std::string, int>& counts) {
        EXPECT_EQ(HintTarget(), firstPiece);
        for (const char* picture : others) {
            Click(picture);
            EXPECT_TRUE(Shown(picture)) << picture;
        }
        items_->actionTaskAdd("tcode34", "code34", 4, "", 0);
        items_->actionTaskAdd("tapple32", "apple32", 3, "", 0);
        items_->actionTaskAdd("tpost33", "post33", 12, "", 0);
        items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
        EXPECT_EQ(HintTarget(), "code01");
        for (const char* picture : others) Click(picture);
        Click(firstPiece);
        Click(lastPiece);
        for (const auto& [item, count] : counts) EXPECT_EQ(items_->GetItemCount(item.c_str()), count) << item;
    }
};

}  // namespace sample_test
