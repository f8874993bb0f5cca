/*
 * Checks the sample's generated content by loading it through the game's own scene, sound and data
 * classes and comparing the results with the records in index_. The first test walks those records
 * kind by kind, then requires that no error line was logged, which covers the loads that have no
 * check of their own. The second writes a loose picture, sets the file system up again and expects
 * that picture in place of the generated one. The last works on the disk alone and compares the
 * staged folder with its sources.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/render/texture.h"
#include "core/sound/sound.h"
#include "game/data/pdtfile.h"
#include "game/effects/fxsprite.h"
#include "game/items/gameitems.h"
#include "game/scene/levelimages.h"
#include "game/scene/world/ambientsounds.h"
#include "game/scene/world/ropeworld.h"
#include "game/scene/world/sky.h"
#include "game/sound/gamesound.h"
#include "tests/support/game/sampletest.h"
#include "tests/support/testpaths.h"

namespace sample_test {
namespace {

using Brassmoor::LevelImages;
using TS50::TString;

using SampleContentTest = SampleTest;

// Every folder of the sample goes through the scene parts that read it: picture sets with their animations, ropes
// and effects, the shared pictures, the sky, the inventory panel with every task, the hint flyers, effect scripts,
// the sound table, music, typing clicks, ambient files and number lists. None of it may log a missing file.
TEST_F(SampleContentTest, EveryGeneratedFolderLoadsThroughTheSceneParts) {
    // With an empty index the loops below would have nothing to check and the test would pass, so
    // that case stops here.
    ASSERT_FALSE(index_.sets.empty());
    for (const std::string& folder : index_.sets) {
        LevelImages set(folder.c_str());
        for (const PictureRecord& p : SampleIndex::In(index_.pictures, folder)) {
            // Records in the "file" state are not looked up in the scene folder; the loop over the
            // asset map further down loads them by their full name.
            if (p.state == "file") continue;
            const LevelImages::Image* image = set.FindImage(LeafOf(p.name).c_str());
            ASSERT_NE(image, nullptr) << p.name;
            ASSERT_TRUE(image->texture) << p.name;
            EXPECT_EQ(image->texture->GetWidth(), static_cast<std::uint32_t>(p.w)) << p.name;
            EXPECT_EQ(image->texture->GetHeight(), static_cast<std::uint32_t>(p.h)) << p.name;
            // Only the state "shown" expects a visible picture; any other state that reaches this
            // line expects a hidden one.
            EXPECT_EQ(image->visible, p.state == "shown") << p.name;
        }
        for (const SectorRecord& s : SampleIndex::In(index_.sectors, folder)) {
            const LevelImages::Sector* sector = set.FindSector(LeafOf(s.name).c_str());
            ASSERT_NE(sector, nullptr) << s.name;
            // The mask has one element per pixel of the sector, so a 160 by 120 sector needs
            // 19200.
            EXPECT_EQ(sector->mask.size(), static_cast<std::size_t>(s.w) * s.h) << s.name;
        }
        for (const Named& anim : index_.anims) {
            if (anim.first != folder) continue;
            set.actionAnimationAdd(anim.second.c_str());
            EXPECT_FALSE(set.FindAnimation(anim.second.c_str())->layers.empty()) << folder << "/" << anim.second;
        }
        for (const RopeRecord& r : index_.ropes) {
            if (r.folder != folder) continue;
            if (r.vertical) {
                set.actionRopeVerticalAdd(r.x1, r.y1, r.length);
            } else {
                set.actionRopeAdd(r.x1, r.y1, r.x2, r.y2);
            }
        }
        // The test adds no effects itself, so the set must have made them from its folder. Each
        // matching record adds 1 to n, and a folder without effect records must have no effects.
        EXPECT_EQ(set.GetEffects().size(), [&] {
            std::size_t n = 0;
            for (const EffectRecord& e : index_.effects) n += e.folder == folder;
            return n;
        }()) << folder;
        Step(20);
        set.Update();
        Frame([&] {
            set.DrawImages();
            // The set's ropes pointer can be null, so it is tested before drawing.
            if (set.ropes) set.ropes->Draw(set.offset);
            set.DrawAnimations();
            set.DrawFx();
        });
    }

    // Pictures that are files only: shared pictures, animation frames, item and task pictures.
    TS50::TAssetMap pictures;
    pictures.SetAutoLoad(true);
    for (const PictureRecord& p : index_.pictures) {
        if (p.state != "file") continue;
        const auto texture = pictures.Get<TS50::TTexture>(p.name.c_str(), TS50::kTextureLookup);
        ASSERT_TRUE(texture) << p.name;
        EXPECT_EQ(texture->GetWidth(), static_cast<std::uint32_t>(p.w)) << p.name;
        EXPECT_EQ(texture->GetHeight(), static_cast<std::uint32_t>(p.h)) << p.name;
    }

    Brassmoor::Sky sky(*prefs_);
    sky.AskPicture();
    ASSERT_TRUE(sky.picture);
    EXPECT_EQ(sky.picture->GetWidth(), 1024u);
    Brassmoor::RopeWorld ropes;
    ropes.AddVerticalRope(100.0f, TS50::TVec2(500.0f, 100.0f));

    // The sound checks below go through this global, so it has to be set before them.
    Brassmoor::gGameSound = new Brassmoor::GameSound();
    Brassmoor::GameItems items(*prefs_);
    for (const TaskRecord& t : index_.tasks) {
        items.actionTaskAdd(t.task.c_str(), t.item1.c_str(), t.count1, t.item2.c_str(), t.count2);
    }
    // The updates come between adding the tasks and drawing, so the panel is drawn after forty
    // ticks and not in its just-added state.
    for (int i = 0; i < 40; ++i) items.Update();
    Frame([&] {
        sky.Draw();
        ropes.Draw(TS50::TVec2());
        items.DrawPanel(1010, 300);
    });
    for (const TaskRecord& t : index_.tasks) items.actionItemAdd(t.item1.c_str());

    LevelImages tips("levels/tips");
    for (const char* name : {"fly", "fly2", "flyred"}) {
        Brassmoor::AniAnimation* animation = tips.LoadAnimation(name);
        EXPECT_FALSE(animation->layers.empty()) << name;
        animation->playing = true;
    }
    Frame([&] { tips.DrawAnimations(); });

    // Holding the pointers keeps the effects of all scripts alive together until the test ends.
    std::vector<std::shared_ptr<Brassmoor::TFxSprite>> effects;
    for (const Named& script : index_.scripts) {
        effects.push_back(Brassmoor::CreateFxSprite(1, ("fx/" + script.first + ".lua").c_str()));
        EXPECT_FALSE(effects.back()->GetSpecPath().IsEmpty()) << script.first;
    }

    for (const Named& sound : index_.sounds) {
        // A record pairs a sound's name with its path under audio, without the extension: { "a",
        // "sfx/b" } must give "audio/sfx/b.ogg?group=0?inmemory".
        EXPECT_EQ(Brassmoor::gGameSound->GetAssetName(sound.first.c_str()),
                  TString(("audio/" + sound.second + ".ogg?group=0?inmemory").c_str()));
        Brassmoor::gGameSound->Play(sound.first.c_str());
    }
    std::vector<std::shared_ptr<TS50::TSound>> music;
    for (const std::string& name : index_.music) {
        music.push_back(TS50::TSound::Get(("audio/music/" + name + ".ogg?group=1").c_str(), true));
        ASSERT_TRUE(music.back()) << name;
        EXPECT_GT(music.back()->GetDuration(), 4.0) << name;
        music.back()->Play(true, 0.0f);
    }
    // The file names below put a fixed 0 before the number, giving 01 to 04, a pattern that holds
    // for single digits only.
    ASSERT_EQ(index_.typing, 4);
    for (int i = 1; i <= index_.typing; ++i) {
        const std::string name = "audio/sfx/sfx_typing_0" + std::to_string(i) + ".ogg?group=0";
        const auto click = TS50::TSound::Get(name.c_str(), true);
        ASSERT_TRUE(click) << name;
        click->Play(false, 0.0f);
    }
    std::map<std::string, std::size_t> sections;
    // Counts the records of each scene: two records for one scene mean that its loaded ambience
    // must have two groups.
    for (const Named& a : index_.ambient) ++sections[a.first];
    // Sized up front, because Load fills an existing slot by reference; slot moves on in step with
    // the map's order.
    std::vector<std::unique_ptr<Brassmoor::AmbientSounds>> ambience(sections.size());
    std::size_t slot = 0;
    for (const auto& [scene, count] : sections) {
        Brassmoor::AmbientSounds::Load(scene.c_str(), ambience[slot]);
        ASSERT_EQ(ambience[slot]->GetGroups().size(), count) << scene;
        for (const Brassmoor::AmbientGroup& group : ambience[slot]->GetGroups())
            EXPECT_TRUE(group.sound) << group.name.CStr();
        ++slot;
    }
    for (int i = 0; i < 50; ++i) {
        for (auto& set : ambience) set->Update();
        Step(20);
    }
    for (const Named& pdt : index_.pdts) {
        const Brassmoor::PdtFile file((pdt.first + ".pdt").c_str());
        // The record's second field is the expected number of values, written as decimal text.
        EXPECT_EQ(file.values.size(), static_cast<std::size_t>(std::stoi(pdt.second))) << pdt.first;
    }

    // Comparing with an empty list, rather than asking whether it is empty, puts the logged lines
    // into the failure message.
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// A loose file of a generated file's name stands in for it: the archive is mounted before the loose files.
TEST_F(SampleContentTest, ALooseFileStandsInForTheGeneratedOne) {
    const PictureRecord* door = nullptr;
    for (const PictureRecord& p : index_.pictures)
        if (p.name == "levels/sample1/door") door = &p;
    ASSERT_NE(door, nullptr);
    // The pixel list must match the size: 10 by 20 takes 200 pixels.
    Write("assets/levels/sample1/door.png", Png(10, 20, std::vector<std::uint32_t>(200, 0xFFFF0000u)));
    // The set-up is repeated after the write and before the set is built, so that the lookup below
    // runs with the loose file in place.
    TS50::InitFileSystem();
    LevelImages set("levels/sample1");
    const LevelImages::Image* image = set.FindImage("door");
    ASSERT_TRUE(image && image->texture);
    EXPECT_EQ(image->texture->GetWidth(), 10u) << "the generated door is " << door->w << " wide";
    ASSERT_TRUE(set.FindImage("chest") && set.FindImage("chest")->texture) << "the rest still comes from the archive";
}

// The staged folder the game runs on links every hand-written entry and holds the generated archive.
TEST_F(SampleContentTest, TheStagedAssetsHoldTheHandWrittenEntriesAndTheArchive) {
    namespace fs = std::filesystem;
    const fs::path staged = BRASSMOOR_STAGED_ASSETS;
    // Equivalent means the same file on disk once links are followed, so a copy with equal bytes
    // would fail.
    EXPECT_TRUE(fs::equivalent(staged / "sample.vtp", fs::path(BRASSMOOR_SAMPLE_DIR) / "sample.vtp"));
    int entries = 0;
    // The walk does not descend into subfolders; a linked folder is checked as one entry.
    for (const fs::directory_entry& entry : fs::directory_iterator(BRASSMOOR_ASSETS)) {
        EXPECT_TRUE(fs::equivalent(staged / entry.path().filename(), entry.path())) << entry.path();
        ++entries;
    }
    // Guards against a nearly empty source folder, for which the loop would pass with little or
    // nothing compared.
    EXPECT_GT(entries, 3);
}

}  // namespace
}  // namespace sample_test
