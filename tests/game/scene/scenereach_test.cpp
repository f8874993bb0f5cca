#include <gtest/gtest.h>

#include <string>

#include "tests/core/script/luareach.h"
#include "tests/game/scene/levellogictest.h"

namespace scenereach_test {
namespace {

using game_test::LevelLogicTest;

// The scene API a scene's logic state holds beside every script state's libraries and helpers.
constexpr char kSceneApi[] = R"(
actionAnimationAdd actionAnimationDel actionAnimationFxAdd actionAnimationSetBack actionAnimationSetTime
actionChangeLevel actionFlowerAdd actionFxAdd actionFxDel actionGetGlobal actionImageShow actionImageShowFast
actionImageShowLevel actionImageToItem actionItemAdd actionItemDel actionItemSub actionMgAds actionMgAstro
actionMgBox actionMgBubbles actionMgChain actionMgCircle actionMgCode actionMgCode2 actionMgFinal actionMgPair
actionMgPhoto actionMgPhotoExt actionMgPhotoSqrt actionMgRot actionMgSpy actionMgTable actionMgTestLock
actionMgWater actionMgZX actionMgZX2 actionMsg actionQuit actionQuitPuzzle actionRopeAdd actionRopeVerticalAdd
actionSectorEnable actionSectorEnableLevel actionSetGlobal actionSound actionTaskAdd actionTaskDel actionTimer
actionTipAdd logicDebugClick logicHintSearch logicHoldsActions logicImageClick logicImageVisible logicItemComplete
logicSectorAnyClick logicSectorClick logicSectorItemClick logicTaskExist)";

// A scene's logic reaches the script libraries and the scene API, nothing else.
TEST_F(LevelLogicTest, ASceneLogicReachesTheScriptLibrariesAndTheSceneApiOnly) {
    Build("", "");
    EXPECT_EQ(script_test::ReachDifference(script_test::ReachablePaths(logic_->GetScript().GetOwnLuaState()),
                                           std::string(script_test::kScriptStateReach) + " " + kSceneApi),
              "");
}

}  // namespace
}  // namespace scenereach_test
