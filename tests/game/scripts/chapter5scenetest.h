#pragma once

#include <string>
#include <vector>

#include "tests/support/game/scenelogictest.h"

namespace sample_test {

// A chapter-5 scene's compiled script run by the real logic on the generated scene. An opened puzzle is written with
// its code and closing animation, an ambience with its volume.
class Chapter5SceneTest : public SceneLogicTest {
protected:
    Chapter5SceneTest() {
        host_.openedAs = OpenedWithCodeAndAnimation;
        host_.volumeAs = RecordingLevelHost::Volume::kShort;
    }

    // The scene ("52") built anew from the player's values, as on every visit; the last scene goes first, pictures
    // and all, firing its pending timers.
    void Enter(const std::string& scene) {
        Leave();
        SceneLogicTest::Enter(scene);
    }
    bool HasAnimation(const char* name) { return images_->FindAnimation(name) != nullptr; }
    // The effects with where each stands: "name@x,y".
    std::vector<std::string> EffectsAt() const {
        std::vector<std::string> names;
        for (const Brassmoor::LevelImages::Fx& fx : images_->GetEffects()) {
            names.push_back(std::string(fx.name.CStr()) + "@" + std::to_string(static_cast<int>(fx.pos.x)) + "," +
                            std::to_string(static_cast<int>(fx.pos.y)));
        }
        return names;
    }
    int Count(const char* item) { return items_->GetItemCount(item); }
    bool Task(const char* task) { return items_->logicTaskExist(task); }
};

}  // namespace sample_test
