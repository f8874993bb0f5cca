/*
 * Builds picture sets from the sample's index and runs them through the game's own scene classes,
 * comparing what they draw and answer with what the index records. The fixture turns index records
 * into a running LevelImages and draws it in layers; the tests then probe key colours, sector hits
 * and button states, and finally run whole scenes over stepped time. The expected values come from
 * index_, while each set is built anew inside a test, so changes made to a set do not reach the
 * next test. The long run is split over a test parameter, and its clock moves only by the step
 * made in each frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/render/texture.h"
#include "game/items/flyingitems.h"
#include "game/items/gameitems.h"
#include "game/scene/levelimages.h"
#include "game/scene/world/ambientsounds.h"
#include "game/sound/gamesound.h"
#include "tests/support/game/sampletest.h"
#include "tests/support/rgbnear.h"

namespace sample_test {
namespace {

using Brassmoor::LevelImages;
using TS50::TString;
using TS50::TVec2;
using TS50::testing::RgbNear;

// Keeps the reported names in order and with repeats, so a test can tell one press from two as
// well as which button was pressed.
class Presses : public LevelImages::ButtonCallback {
public:
    void OnButton(TString name) override { names.emplace_back(name.CStr()); }
    std::vector<std::string> names;
};

class SampleSceneTest : public SampleTest {
protected:
    // The scenes a player walks into: folders with a background named as scenes are ("12", and the test scenes
    // "sample1", "t1"), not the menu's or a puzzle's folder ("11code"), which may have a background too.
    std::vector<std::string> Scenes() const {
        std::vector<std::string> scenes;
        for (const PictureRecord& p : index_.pictures) {
            // The whole folder path is returned, but only its last part is judged as a scene name,
            // so the result can be compared directly with the folder fields of the other records.
            const std::string folder = FolderOf(p.name);
            if (LeafOf(p.name) == "back" && p.state == "shown" && IsSceneName(LeafOf(folder))) scenes.push_back(folder);
        }
        return scenes;
    }
    static bool IsSceneName(const std::string& leaf) {
        const auto digitsFrom = [&leaf](std::size_t start) {
            // The size check matters: searching an empty tail also gives npos, so without it a
            // bare "sample" would pass as if digits followed. "sample12" passes, as only "12" is
            // looked at; "11code" fits none of the forms below.
            return leaf.size() > start && leaf.find_first_not_of("0123456789", start) == std::string::npos;
        };
        if (leaf.size() == 2) return digitsFrom(0);
        if (leaf.rfind("sample", 0) == 0) return digitsFrom(6);
        return leaf[0] == 't' && digitsFrom(1);
    }

    // The generator's own test scenes, as opposed to the game's.
    static bool IsTestScene(const std::string& folder) { return LeafOf(folder).rfind("sample", 0) == 0; }

    // The scene's picture set with its animations playing and its ropes hung, as its logic would start it.
    std::unique_ptr<LevelImages> Scene(const std::string& folder) {
        // The set starts with the pictures of its folder; animations and ropes are added here
        // because the index lists them apart from the pictures. Buttons and effects are left to
        // the caller.
        auto set = std::make_unique<LevelImages>(folder.c_str());
        for (const Named& anim : index_.anims)
            if (anim.first == folder) set->actionAnimationAdd(anim.second.c_str());
        for (const RopeRecord& r : index_.ropes) {
            if (r.folder != folder) continue;
            if (r.vertical) {
                // A vertical rope is given by its top point and a length, so x2 and y2 are read
                // only for a rope hung between two points.
                set->actionRopeVerticalAdd(r.x1, r.y1, r.length);
            } else {
                set->actionRopeAdd(r.x1, r.y1, r.x2, r.y2);
            }
        }
        return set;
    }

    // Later calls paint over earlier ones: pictures, then ropes, animations and effects. The ropes
    // are an object of their own that may be absent, and they must be handed the set's offset to
    // slide along with the pictures.
    static void Draw(LevelImages& set) {
        set.DrawImages();
        if (set.ropes) set.ropes->Draw(set.offset);
        set.DrawAnimations();
        set.DrawFx();
    }

    // Returns the first match, or null if the name is unknown. The pointer leads into
    // index_.pictures, so it holds only while that vector is left unchanged.
    const PictureRecord* FindPicture(const std::string& name) const {
        for (const PictureRecord& p : index_.pictures)
            if (p.name == name) return &p;
        return nullptr;
    }
};

// Each scene is drawn at rest and slid 300 pixels left, and every shown picture has its key colour at its key point
// (where it is still on the screen); the frames are kept as PNGs.
TEST_F(SampleSceneTest, ScenesShowEveryKeyColourAtRestAndSlidLeft) {
    const std::vector<std::string> scenes = Scenes();
    ASSERT_GE(scenes.size(), 2u);
    for (const std::string& folder : scenes) {
        auto set = Scene(folder);
        for (const int offset : {0, -300}) {
            set->offset = TVec2(static_cast<float>(offset), 0.0f);
            const std::vector<std::uint32_t> frame = Frame([&] { Draw(*set); });
            Keep(frame, LeafOf(folder) + "_at_" + std::to_string(offset));
            int checked = 0;
            for (const PictureRecord& p : SampleIndex::In(index_.pictures, folder)) {
                if (p.state != "shown" || !p.hasKey) continue;
                // The key moves with the scene: at offset -300 a key at x 500 is looked for at
                // 200, while one at 200 would land at -100 and is skipped. Only x is tested
                // against the screen, since the slide leaves y alone.
                const int x = p.keyX + offset;
                if (x < 0 || x >= 1024) continue;
                EXPECT_TRUE(RgbNear(At(frame, x, p.keyY), p.colour))
                    << p.name << " at offset " << offset << ", key (" << p.keyX << ", " << p.keyY << ")";
                // Counted so that a scene whose keys were all skipped fails below instead of
                // passing with nothing compared.
                ++checked;
            }
            // The test scenes are laid out to show at least three keys at both offsets; a game scene shows what its
            // manifest holds, one key at least.
            EXPECT_GE(checked, IsTestScene(folder) ? 3 : 1) << folder << " at offset " << offset;
        }
    }
}

TEST_F(SampleSceneTest, SectorsAnswerClicksInsideTheirRectanglesOnly) {
    ASSERT_FALSE(index_.sectors.empty());
    std::map<std::string, std::unique_ptr<LevelImages>> sets;
    for (const SectorRecord& s : index_.sectors) {
        // Sectors of one folder share one set, made when the first of them is met. Enabling a
        // sector therefore lasts for the later ones, which is harmless here because each query
        // names its own sector.
        auto& set = sets[FolderOf(s.name)];
        if (!set) set = std::make_unique<LevelImages>(FolderOf(s.name).c_str());
        const TString name = LeafOf(s.name).c_str();
        EXPECT_EQ(set->IsPointInSector(s.hitX, s.hitY, name), s.enabled) << s.name;
        const struct {
            // The borders themselves count as outside on all four sides. For a sector with x 100
            // and w 50, the points at x 99, 100 and 150 must all miss. Each probe leaves the other
            // coordinate at the hit point, so only one side is tested at a time.
            int x, y;
        } outside[] = {{s.x - 1, s.hitY}, {s.x, s.hitY}, {s.x + s.w, s.hitY},
                       {s.hitX, s.y - 1}, {s.hitX, s.y}, {s.hitX, s.y + s.h}};
        for (const auto& p : outside)
            EXPECT_FALSE(set->IsPointInSector(p.x, p.y, name)) << s.name << " at " << p.x << ", " << p.y;
        set->actionSectorEnable(name, true);
        EXPECT_TRUE(set->IsPointInSector(s.hitX, s.hitY, name)) << s.name << " once enabled";
        // One of two points is enough: the first column inside the left border, or the middle of
        // the rectangle.
        EXPECT_TRUE(set->IsPointInSector(s.x + 1, s.hitY, name) ||
                    set->IsPointInSector(s.x + s.w / 2, s.y + s.h / 2, name))
            << s.name;
    }
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

TEST_F(SampleSceneTest, ButtonsHoverPressAndReportAClickAtTheirKeys) {
    ASSERT_FALSE(index_.buttons.empty());
    for (const Named& button : index_.buttons) {
        const PictureRecord* normal = FindPicture(button.first + "/" + button.second);
        const PictureRecord* pressed = FindPicture(button.first + "/" + button.second + "_click");
        ASSERT_TRUE(normal && normal->hasKey && pressed && pressed->hasKey) << button.second;
        auto set = Scene(button.first);
        Presses presses;
        const TString name = button.second.c_str();
        set->AddButton(name, &presses);
        // Looks the picture up afresh at each call, so it gives the state after the latest mouse
        // event. The empty suffix stands for the button's normal picture.
        auto shown = [&](const std::string& suffix) { return set->FindImage(name + suffix.c_str())->visible; };

        set->MouseMove(normal->keyX, normal->keyY);
        EXPECT_TRUE(shown("_hover")) << button.second;
        EXPECT_FALSE(shown("")) << button.second;
        set->MouseDown(normal->keyX, normal->keyY);
        EXPECT_TRUE(shown("_click")) << button.second;
        // Drawn between MouseDown and MouseUp, while the button is held, so that the pressed
        // picture's key colour is on the screen.
        const std::vector<std::uint32_t> frame = Frame([&] { Draw(*set); });
        EXPECT_TRUE(RgbNear(At(frame, pressed->keyX, pressed->keyY), pressed->colour)) << button.second;
        set->MouseUp(normal->keyX, normal->keyY);
        EXPECT_EQ(presses.names, std::vector<std::string>{button.second});

        // Two pixels left of the normal picture. Moving there must bring the normal picture back,
        // and a full click there must leave the count at the one press already recorded.
        const int outsideX = normal->x - 2;
        set->MouseMove(outsideX, normal->keyY);
        EXPECT_TRUE(shown("")) << button.second;
        set->MouseDown(outsideX, normal->keyY);
        set->MouseUp(outsideX, normal->keyY);
        EXPECT_EQ(presses.names.size(), 1u) << button.second << ": a click beside it";
    }
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// The scenes in four parts, each a test of its own: together they ran past a test's time under ThreadSanitizer.
constexpr int kSceneParts = 4;

class SampleSceneParts : public SampleSceneTest, public ::testing::WithParamInterface<int> {
protected:
    std::vector<std::string> PartOfScenes() const {
        std::vector<std::string> part;
        const std::vector<std::string> all = Scenes();
        // Deals the scenes out in turn: of ten scenes, part 0 gets numbers 0, 4 and 8, and part 3
        // gets 3 and 7. Each scene falls in exactly one part.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (static_cast<int>(i % kSceneParts) == GetParam()) part.push_back(all[i]);
        return part;
    }
};

// Each scene runs as the game window would run it for 300 frames of 20 ms: pictures, ropes pushed by the pointer,
// animations running forwards and back, effects, flowers, ambience, the inventory panel with every task, items flying
// in, and the scene commands switching pictures, sectors and buttons on the way.
TEST_P(SampleSceneParts, ScenesRunThreeHundredSteppedFramesWithoutAnErrorLine) {
    Brassmoor::gGameSound = new Brassmoor::GameSound();
    // The panel and the flights live through all scenes of this part, unlike the set and the
    // ambience, which are made again for each. That is why mostShown is gathered over the whole
    // part and checked once at the end.
    Brassmoor::GameItems items(*prefs_);
    Brassmoor::FlyingItems flights(items);
    for (const TaskRecord& t : index_.tasks)
        items.actionTaskAdd(t.task.c_str(), t.item1.c_str(), t.count1, t.item2.c_str(), t.count2);
    ASSERT_GE(items.tasks.size(), 3u);
    float mostShown = 0.0f;
    const std::vector<std::string> scenes = PartOfScenes();
    // A part without scenes fails, so the sample needs at least kSceneParts scenes.
    ASSERT_FALSE(scenes.empty());

    for (const std::string& folder : scenes) {
        auto set = Scene(folder);
        std::unique_ptr<Brassmoor::AmbientSounds> ambience;
        Brassmoor::AmbientSounds::Load(LeafOf(folder).c_str(), ambience);
        ASSERT_FALSE(ambience->GetGroups().empty()) << folder;
        Presses presses;
        for (const Named& b : index_.buttons)
            if (b.first == folder) set->AddButton(b.second.c_str(), &presses);
        std::vector<EffectRecord> effects;
        for (const EffectRecord& e : index_.effects)
            if (e.folder == folder) effects.push_back(e);
        int mostParticles = 0;
        bool ambiencePlayed = false;

        for (int frame = 0; frame < 300; ++frame) {
            // The pointer sweeps right and down and wraps round, staying within 100 to 899 across
            // and 100 to 659 down. At frame 120 it is at (140, 460).
            const int px = 100 + (frame * 7) % 800, py = 100 + (frame * 3) % 560;
            set->MouseMove(px, py);
            if (frame == 30) {
                for (const PictureRecord& p : SampleIndex::In(index_.pictures, folder)) {
                    const std::string leaf = LeafOf(p.name);
                    // A hidden picture named with the ending "done" replaces the one named without
                    // it: "doordone" would be shown and "door" hidden. The size check leaves out a
                    // picture called just "done".
                    if (p.state == "hidden" && leaf.size() > 4 && leaf.compare(leaf.size() - 4, 4, "done") == 0) {
                        set->actionImageShow(leaf.substr(0, leaf.size() - 4).c_str(), false);
                        set->actionImageShow(leaf.c_str(), true);
                    }
                }
            }
            if (frame == 60) {
                for (const PictureRecord& p : SampleIndex::In(index_.pictures, folder))
                    if (p.state == "hidden") set->actionImageShowFast(LeafOf(p.name).c_str(), true);
            }
            if (frame == 90) {
                // Flips each sector from the state in the index, not from its present one.
                for (const SectorRecord& s : SampleIndex::In(index_.sectors, folder))
                    set->actionSectorEnable(LeafOf(s.name).c_str(), !s.enabled);
            }
            if (frame == 100) {
                for (const Brassmoor::GameItems::Task& task : items.tasks) {
                    const TString item = task.item1.name;
                    flights.Add(item, TS50::TTexture::Get(TString("levels/items/") + item), TVec2(400.0f, 300.0f));
                }
            }
            if (frame == 120 && !effects.empty()) {
                for (const EffectRecord& e : effects) {
                    if (e.kind == "fx") {
                        set->actionFxDel(e.name.c_str());
                        set->actionFxAdd(e.name.c_str(), static_cast<float>(e.x), static_cast<float>(e.y));
                    } else if (e.kind == "flower") {
                        set->actionFlowerAdd(e.name.c_str(), e.x + 10, e.y);
                    } else {
                        set->actionAnimationFxAdd(e.name.c_str(), e.anim.c_str(), e.layer.c_str());
                    }
                }
            }
            if (frame == 150 || frame == 200) {
                for (const Named& anim : index_.anims) {
                    if (anim.first != folder) continue;
                    // Backwards from frame 150, forwards again from frame 200. The time is then
                    // set to 500, and the 100 steps left add up to 2000 ms, which the check after
                    // the loop relies on when it expects a time above 500.
                    set->actionAnimationSetBack(anim.second.c_str(), frame == 150);
                    if (frame == 200) set->actionAnimationSetTime(anim.second.c_str(), 500);
                }
            }
            if (frame == 220) {
                set->MouseDown(px, py);
                set->MouseUp(px, py);
                items.OnPanelClick(items.tasks.front().item1.pos.x, items.tasks.front().item1.pos.y);
            }
            if (frame == 240) {
                items.actionItemSub(items.tasks.front().item1.name);
                items.actionItemDel(items.tasks.back().item1.name);
                for (const Named& b : index_.buttons)
                    if (b.first == folder) set->DisableButton(b.second.c_str());
            }
            // Time moves first, then everything is updated, then drawn, so each frame shows the
            // state for its own time. The scene actions above come before the step and so take
            // part in the same frame's update.
            Step(20);
            set->Update();
            ambience->Update();
            items.Update();
            flights.Update();
            DrawFrame([&] {
                Draw(*set);
                items.DrawPanel(px, py);
                flights.Draw();
            });
            mostShown = std::max(mostShown, items.shown);
            // The highest count is kept over all frames, because an effect may have no living
            // particles left by the last one. The ambience flag is gathered in the same way, as a
            // group need not be playing at the end.
            for (const LevelImages::Fx& fx : set->GetEffects())
                mostParticles = std::max(mostParticles, fx.sprite->GetParticleSystem().GetLivingCount());
            for (const Brassmoor::AmbientGroup& group : ambience->GetGroups()) ambiencePlayed |= group.isPlaying;
        }
        if (!effects.empty()) {
            EXPECT_GT(mostParticles, 0) << folder << ": no effect showed a particle";
        }
        EXPECT_TRUE(ambiencePlayed) << folder;
        for (const Named& anim : index_.anims) {
            if (anim.first == folder) {
                EXPECT_GT(set->FindAnimation(anim.second.c_str())->time, 500) << anim.second;
            }
        }
        if (set->ropes) {
            ASSERT_FALSE(set->ropes->GetRopes().empty());
        }
    }
    EXPECT_GT(mostShown, 0.9f) << "the panel slid in for the new tasks";
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// The range excludes its end, giving 0 to 3, the very remainders that PartOfScenes compares with.
// Both use kSceneParts, so changing it keeps all scenes covered.
INSTANTIATE_TEST_SUITE_P(Parts, SampleSceneParts, ::testing::Range(0, kSceneParts));

}  // namespace
}  // namespace sample_test
