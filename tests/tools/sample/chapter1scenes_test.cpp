#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "game/sound/gamesound.h"
#include "tests/support/game/scenelogictest.h"

namespace sample_test {
namespace {

namespace fs = std::filesystem;

// Chapter 1's Lua-form scenes around the compiled scene 11 on the generated sample: their hand-written start and
// logic files and their chapter's hint rules beside the archive, run by the real scene logic with a recording host
// in the game window's place, the game's task list and the player's values.
class ChapterOneScenesTest : public SceneLogicTest {
protected:
    void SetUp() override {
        SceneLogicTest::SetUp();
        if (HasFatalFailure()) return;
        // The shared scene scripts are there already (SceneLogicTest).
        std::vector<std::string> files = {"scripts/chapter1.lua"};
        for (const char* scene : {"12", "13", "14"})
            for (const char* file : {"start.lua", "logic.lua"})
                files.push_back(std::string("levels/") + scene + "/" + file);
        for (const std::string& relative : files)
            Write("assets/" + relative, ReadFile(fs::path(BRASSMOOR_ASSETS) / relative));
        Mount();
        // Past the yard's first visit, whose message about the flyers is a case of its own.
        Seed({{"c1_flyers", 1}});
    }

    static int Played(const char* sound) { return Brassmoor::gGameSound->TimesPlayed(sound); }
    // Every picture the scene gives to be taken: its pieces, gears, valve, key, pipes and lamps.
    Names Takeable() { return SceneLogicTest::Takeable({"pazzle", "gear", "valve", "key", "truba", "lamp"}); }
};

// The boiler's third part, in either scene that holds one, takes the gears and the valve out of the panel a moment
// after it lands and says where they went; the message goes after a few seconds.
TEST_F(ChapterOneScenesTest, TheBoilerSaysItTookTheGearsAndTheValveWhenItsThirdPartLands) {
    const struct {
        const char* scene;
        const char* part;
    } cases[] = {{"12", "valve"}, {"13", "gear2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scene);
        items_->tasks.clear();
        items_->actionTaskAdd("boiler", "gear", 2, "valve", 1);
        Seed({{"c1_parts", 2}, {"c1_boiler", 0}});
        Enter(c.scene);
        Click(c.part);
        Wait(1400);
        EXPECT_TRUE(items_->logicTaskExist("boiler"));
        EXPECT_EQ(Messages(), Names{});
        Wait(200);
        EXPECT_FALSE(items_->logicTaskExist("boiler"));
        EXPECT_EQ(Messages(), Names{"msg_boiler"});
        Wait(4000);
        EXPECT_EQ(Messages(), Names{}) << "the message went";
        // The yard's boiler, which the message names, shows it filled, also when the last part was found next door.
        Enter("12");
        EXPECT_TRUE(Shown("boilerdone"));
        EXPECT_FALSE(Shown("boiler"));
        Seed({{"c1_boiler", 0}});
        Show({"boiler"});
        Gone({"boilerdone"});
    }
}

// The key used on the hatch and the diving gear used on the pool leave the panel with a word of where they went;
// the gear before the engine wants its key stays in the panel, and the pool sends the player to the engine.
TEST_F(ChapterOneScenesTest, TheHatchAndThePoolSayWhereTheKeyAndTheDivingGearWent) {
    items_->actionTaskAdd("hatch", "key", 1, "", 0);
    items_->actionItemAdd("key");
    items_->actionTaskAdd("scoba", "scoba12", 3, "", 0);
    Enter("12");
    Click("_hatch", "key");
    EXPECT_FALSE(items_->logicTaskExist("hatch"));
    EXPECT_EQ(Messages(), Names{"msg_hatch"});

    Click("_pool", "scoba12");
    EXPECT_TRUE(items_->logicTaskExist("scoba"));
    EXPECT_EQ(Messages(), Names{"msg_divelater"}) << "the newer message takes the older one's place";
    items_->actionTaskAdd("tengine01", "key11", 1, "", 0);
    Click("_pool", "scoba12");
    EXPECT_FALSE(items_->logicTaskExist("scoba"));
    EXPECT_EQ(items_->GetItemCount("key11"), 1);
    EXPECT_EQ(Messages(), Names{"msg_dive"});
}

// A held thing used where it does not go (the key on the door, the valve on the pool, ...) is answered with a
// message and the refusal sound and changes nothing; a thing used where it goes has its own answer, the locked hatch
// clicked empty-handed says what it wants, and the picture pieces used on the torn photograph, whose jigsaw they are,
// open it as a click does.
TEST_F(ChapterOneScenesTest, AThingUsedWhereItDoesNotGoIsAnsweredAndChangesNothing) {
    const struct {
        const char* scene;
        const char* place;
        const char* held;
        const char* message;  // "" for none
    } cases[] = {
        {"12", "_door", "key", "msg_nouse"},        {"12", "_pool", "valve", "msg_nouse"},
        {"12", "_hatch", "gear", "msg_nouse"},      {"12", "_door", "scoba12", "msg_nouse"},
        {"13", "_door14", "key11", "msg_nouse"},    {"13", "_photo", "valve", "msg_nouse"},
        {"14", "_bubbles", "ilamp11", "msg_nouse"}, {"13", "_gate", "key11", "msg_nouse"},
        {"13", "_gate", "gear", "msg_nouse"},       {"12", "_down", "valve", "msg_nouse"},
        {"14", "_back", "pazzle", "msg_nouse"},     {"12", "_pool", "scoba12", "msg_divelater"},
        {"12", "_pool", "", "msg_glint"},           {"13", "_photo", "pazzle", ""},
        {"14", "_bubbles", "", "msg_bubbles"},      {"12", "_hatch", "", "msg_hatchlocked"},
        {"13", "_photo", "key11", "msg_nouse"},     {"12", "_hatch", "key", "msg_hatch"},
    };
    for (const auto& c : cases) {
        const std::string message = c.message;
        SCOPED_TRACE(std::string(c.scene) + " " + c.place + " with " + c.held);
        items_->tasks.clear();
        items_->actionTaskAdd("hatch", "key", 1, "", 0);
        Enter(c.scene);
        const int refusals = Played("sfxC1NoUse");
        Click(c.place, c.held);
        EXPECT_EQ(Messages(), message.empty() ? Names{} : Names{message});
        const bool refused = message == "msg_nouse";
        EXPECT_EQ(Played("sfxC1NoUse") - refusals, refused ? 1 : 0);
        if (std::string(c.place) == "_photo" && std::string(c.held) == "pazzle") {
            EXPECT_EQ(TakeCalls(), std::vector<std::string>{"open MinigamePhoto 13photo"});
        }
        if (!refused) continue;
        EXPECT_TRUE(TakeCalls().empty()) << "nothing opens and no scene changes";
        EXPECT_TRUE(items_->logicTaskExist("hatch") && Value("c1_hatch") == 0 && Value("c1_photo") == 0);
    }
}

// A wrong use drops the held item back, so the player who tried the key on the door and then clicks the hatch meets
// it empty-handed: the key is in the panel, and the hatch says to take it from there and click the hatch (not that
// it wants a key, which sent a player looking for one), and the key then opens it.
TEST_F(ChapterOneScenesTest, TheHatchClickedEmptyHandedAfterAWrongUseSaysToTakeTheKeyFromThePanel) {
    items_->actionTaskAdd("hatch", "key", 1, "", 0);
    Enter("12");
    Click("_hatch");
    EXPECT_EQ(Messages(), Names{"msg_hatchlocked"}) << "before the key is found the hatch says it wants one";
    items_->actionItemAdd("key");
    Click("_door", "key");
    EXPECT_EQ(Messages(), Names{"msg_nouse"});
    Click("_hatch");
    EXPECT_EQ(Messages(), Names{"msg_takekey"});
    EXPECT_TRUE(items_->logicTaskExist("hatch"));
    Click("_hatch", "key");
    EXPECT_FALSE(items_->logicTaskExist("hatch"));
    EXPECT_EQ(Messages(), Names{"msg_hatch"});
    Click("_hatch");
    EXPECT_EQ(Messages(), Names{"msg_already"}) << "the open hatch says it is done";
}

// A shut door says so when clicked and leads on once it is open: the yard's door after the hatch, the pump room's
// after the photograph.
TEST_F(ChapterOneScenesTest, AShutDoorSaysSoAndAnOpenOneLeadsOn) {
    items_->actionTaskAdd("hatch", "key", 1, "", 0);
    Enter("12");
    Click("_door");
    EXPECT_EQ(Messages(), Names{"msg_shut"});
    EXPECT_TRUE(TakeCalls().empty());
    Click("_hatch", "key");
    EXPECT_FALSE(Shown("doordone"));
    Wait(1600);
    EXPECT_TRUE(Shown("doordone"));
    EXPECT_EQ(Messages(), Names{"msg_opened"}) << "the door that opened with the hatch says why";
    Click("_door");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 13 1024 0"});

    Enter("13");
    Click("_door14");
    EXPECT_EQ(Messages(), Names{"msg_shut"});
    EXPECT_TRUE(TakeCalls().empty());
    logic_->MinigameFinished("13photo");
    EXPECT_EQ(Messages(), Names{"msg_photoopen"}) << "the door the photograph opened says so";
    Click("_door14");
    EXPECT_EQ(TakeCalls(), std::vector<std::string>{"change 14 1024 0"});
}

// The hint points at what may be taken first, then at the next thing to use or open in the scene, then at the way
// to a scene where something is left (the pump room and the bubble works keep what is left in them), and nowhere
// once the chapter is finished. Each case is a visit with the earlier play's values, tasks and taken pictures.
TEST_F(ChapterOneScenesTest, TheHintPointsAtWhatToTakeThenTheNextStepThenTheWayToWhereSomethingIsLeft) {
    struct Case {
        const char* scene;
        const char* what;
        std::map<std::string, int> values;
        std::vector<std::pair<const char*, int>> items;  // complete items of tasks added for the case
        bool takeAll;                                    // every picture to take is gone
        Names shown;                                     // pictures the earlier play showed
        const char* target;
    };
    std::map<std::string, int> cleared;
    for (const char* key : {"c1_seen13", "c1_seen14", "c1_photo", "c1_hatch", "c1_suit", "c1_dive", "c1_bubbles",
                            "tutor", "Part1Finish", "c1_free13", "c1_lamps13", "c1_pipes13", "c1_free14", "c1_lamps14"})
        cleared[key] = 0;
    const std::map<std::string, int> seen = {{"c1_seen13", 1}, {"c1_seen14", 1}, {"c1_photo", 1}};
    auto with = [&](std::map<std::string, int> values) {
        for (const auto& [key, value] : seen) values.emplace(key, value);
        return values;
    };
    const Case cases[] = {
        {"12", "a piece to take", {}, {}, false, {}, "gear1"},
        {"12", "the key in the panel", {}, {{"hatch", 1}}, true, {}, "hatch"},
        {"12",
         "the whole diving gear while the engine waits",
         {{"c1_hatch", 1}, {"c1_suit", 1}},
         {{"tengine01", 0}},
         true,
         {},
         "pool"},
        {"12", "the diving gear not yet whole", {{"c1_hatch", 1}}, {{"tengine01", 0}}, true, {}, "waydown"},
        {"12", "the pump room not yet seen", {{"c1_hatch", 1}}, {}, true, {"doordone"}, "door"},
        {"12", "nothing left beyond the door", with({{"c1_hatch", 1}}), {}, true, {"doordone"}, "waydown"},
        {"12",
         "lamps left in the bubble works",
         with({{"c1_hatch", 1}, {"c1_lamps14", 2}, {"tutor", 6}}),
         {{"tlamp11", 0}},
         true,
         {"doordone"},
         "door"},
        {"12",
         "lamps left there before the box asks",
         with({{"c1_hatch", 1}, {"c1_lamps14", 2}}),
         {},
         true,
         {"doordone"},
         "waydown"},
        {"12", "the chapter finished", with({{"c1_hatch", 1}, {"Part1Finish", 1}}), {}, true, {"doordone"}, "none"},
        {"13", "a gear to take", {}, {}, false, {}, "gear2"},
        {"13", "the torn photograph", {}, {}, true, {}, "photo"},
        {"13", "the bubble works not yet seen", {{"c1_photo", 1}}, {}, true, {"door14done"}, "door14"},
        {"13", "bubbles to catch for the engine", with({}), {{"tengine02", 0}}, true, {"door14done"}, "door14"},
        {"13", "nothing left beyond the door", with({}), {}, true, {"door14done"}, "gate"},
        {"14", "a piece to take", {}, {}, false, {}, "pazzle08"},
        {"14", "the engine waits for the parts", {}, {{"tengine02", 0}}, true, {}, "machine"},
        {"14", "the parts caught", {{"c1_bubbles", 1}}, {{"tengine02", 0}}, true, {}, "wayback"},
    };
    const char* const tasks[][3] = {
        {"hatch", "key", "1"}, {"tengine01", "key11", "1"}, {"tengine02", "truba11", "8"}, {"tlamp11", "ilamp11", "9"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + ": " + c.what);
        Seed(cleared);
        Seed(c.values);
        items_->tasks.clear();
        for (const auto& [task, got] : c.items) {
            for (const auto& t : tasks) {
                if (task != std::string(t[0])) continue;
                items_->actionTaskAdd(t[0], t[1], std::stoi(t[2]), "", 0);
                for (int i = 0; i < got; ++i) items_->actionItemAdd(t[1]);
            }
        }
        Enter(c.scene);
        const Names taken = c.takeAll ? Takeable() : Names{};
        Gone(taken);
        Show(c.shown);
        EXPECT_EQ(HintTarget(), c.target);
        logic_->GetTips().EndTip();
        Show(taken);
        Gone(c.shown);
    }
}

// The pump room and the bubble works keep how many of their pictures wait to be taken, by what lets them be taken,
// for the hints of the rooms beside them: counted on every visit and as they are taken.
TEST_F(ChapterOneScenesTest, ThePumpRoomAndTheBubbleWorksKeepWhatIsLeftInThem) {
    EXPECT_EQ(Value("c1_seen13"), 0);
    Enter("13");
    EXPECT_EQ(Value("c1_seen13"), 1);
    EXPECT_EQ(Value("c1_free13"), 8) << "the gear and seven pieces";
    EXPECT_EQ(Value("c1_lamps13"), 4);
    EXPECT_EQ(Value("c1_pipes13"), 4);
    Click("gear2");
    Click("pazzle07");
    EXPECT_EQ(Value("c1_free13"), 6);
    Click("lamp02");
    EXPECT_EQ(Value("c1_lamps13"), 4) << "the lamps wait for the box";
    items_->actionTaskAdd("tlamp11", "ilamp11", 9, "", 0);
    Seed({{"tutor", 6}});
    Click("lamp02");
    EXPECT_EQ(Value("c1_lamps13"), 3);

    Enter("14");
    EXPECT_EQ(Value("c1_seen14"), 1);
    EXPECT_EQ(Value("c1_free14"), 6);
    EXPECT_EQ(Value("c1_lamps14"), 4);
    Click("lamp06");
    Click("pazzle08");
    EXPECT_EQ(Value("c1_free14"), 5);
    EXPECT_EQ(Value("c1_lamps14"), 3);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

// The first visit of the yard, the first scene of the sample's own, says what the small flyers are for, once, in a
// note beside the hint meter that the messages leave standing. A newer message keeps its whole time though an older
// one's ends meanwhile, and a visit starts with none shown.
TEST_F(ChapterOneScenesTest, TheYardsFirstVisitTellsWhatTheFlyersAreForAndMessagesKeepTheirTime) {
    Seed({{"c1_flyers", 0}});
    items_->actionTaskAdd("hatch", "key", 1, "", 0);
    Enter("12");
    EXPECT_EQ(Messages(), Names{"msg_flyers"});
    EXPECT_EQ(Value("c1_flyers"), 1);
    Click("_door");
    Wait(2000);
    Click("_door");
    EXPECT_EQ(Messages(), (Names{"msg_flyers", "msg_shut"}));
    Wait(2600);
    EXPECT_EQ(Messages(), (Names{"msg_flyers", "msg_shut"})) << "the first message's time ended, not the newer one's";
    Wait(1600);
    EXPECT_EQ(Messages(), Names{"msg_flyers"});
    Wait(6000);
    EXPECT_EQ(Messages(), Names{}) << "the note went too";

    Click("_door");
    Enter("12");
    EXPECT_EQ(Messages(), Names{}) << "a second visit says nothing of the flyers, and the last message went";
}

// Scenes 12 to 14 hold twenty picture pieces, each taken into the chapter's piece task by a click; with the five of
// the compiled scene 11 they are the twenty-five the task counts.
TEST_F(ChapterOneScenesTest, ScenesTwelveToFourteenGiveTheTwentyPiecesThatCompleteTheTaskWithSceneElevensFive) {
    items_->actionTaskAdd("pazzle", "pazzle", 25, "", 0);
    items_->actionTaskAdd("hatch", "key", 1, "", 0);
    int pieces = 0;
    for (const char* scene : {"12", "13", "14"}) {
        Enter(scene);
        for (const PictureRecord& p : SampleIndex::In(index_.pictures, Dir())) {
            const std::string leaf = LeafOf(p.name);
            if (leaf.rfind("pazzle", 0) != 0 || leaf.find("done") != std::string::npos) continue;
            Click(leaf);
            ++pieces;
            EXPECT_FALSE(Shown(leaf)) << leaf;
        }
    }
    EXPECT_EQ(pieces, 20);
    EXPECT_EQ(items_->GetItemCount("pazzle"), 20);
    int inEleven = 0;
    for (const PictureRecord& p : SampleIndex::In(index_.pictures, "levels/11")) {
        const std::string leaf = LeafOf(p.name);
        inEleven += leaf.rfind("pazzle", 0) == 0 && leaf.find("done") == std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(pieces + inEleven, 25);
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
