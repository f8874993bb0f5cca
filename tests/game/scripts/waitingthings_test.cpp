#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/game/scenelogictest.h"

namespace sample_test {
namespace {

// The compiled scenes of chapters 3 to 5 on the generated content, past each chapter's opening.
class WaitingThingsTest : public SceneLogicTest {
protected:
    void SetUp() override {
        SceneLogicTest::SetUp();
        if (HasFatalFailure()) return;
        // Scene 34 past its ring puzzle, where the table's piece lies.
        Seed({{"Part3Start", 1}, {"Part4Start", 1}, {"Part5Start", 1}, {"astrostage34", 1}});
    }
    void Enter(const std::string& scene) {
        Leave();
        SceneLogicTest::Enter(scene);
        // Hidden pictures load as the loader gets to them; a click's hit test needs their pixels at once.
        images_->LoadPicturesNow();
    }
};

// A labelled thing lying about for a task not asked for yet stays where it lies, and a click on it shows the
// message that says so (the one message shown), gone four seconds later; asked for, the same click takes it. A
// thing in a case is clicked once the case is open; one the scene shows later is shown first.
TEST_F(WaitingThingsTest, AClickOnAThingBeforeItsTaskSaysWhyItStaysAndAfterItTakesIt) {
    const struct {
        const char* scene;
        const char* thing;
        const char* message;
        const char* task;
        const char* item;
        const char* opener;  // the case's sector, or "" for a thing in the open; "+" for one the scene shows later
    } cases[] = {
        {"31", "code01", "msg_code", "tcode34", "code34", ""},
        {"31", "apple01", "msg_apple", "tapple32", "apple32", ""},
        {"31", "post02", "msg_postcard", "tpost33", "post33", ""},
        {"32", "post03", "msg_postcard", "tpost33", "post33", "_case02"},
        {"32", "post04", "msg_postcard", "tpost33", "post33", ""},
        {"32", "code01", "msg_code", "tcode34", "code34", ""},
        {"32", "mon01", "msg_coin", "tkiosk33", "mon33", "+"},
        {"32", "photo01", "msg_photo", "tphoto32", "photo32", "+"},
        {"33", "post01", "msg_postcard", "tpost33", "post33", "_case01"},
        {"33", "apple01", "msg_apple", "tapple32", "apple32", ""},
        {"33", "code01", "msg_code", "tcode34", "code34", ""},
        {"34", "post01", "msg_postcard", "tpost33", "post33", "_case01"},
        {"34", "post03", "msg_postcard", "tpost33", "post33", ""},
        {"34", "code01", "msg_code", "tcode34", "code34", ""},
        {"34", "apple01", "msg_apple", "tapple32", "apple32", "+"},
        {"34", "table01", "msg_table", "ttable34", "table34", "+"},
        {"41", "wt07", "msg_weight", "twt41", "wt41", "_case03"},
        {"41", "cost01", "msg_bone", "tcost42", "cost42", "_case01"},
        {"41", "wt03", "msg_weight", "twt41", "wt41", ""},
        {"41", "slon01", "msg_elephant", "tslon43", "slon43", ""},
        {"41", "ship01", "msg_ship", "tmore44", "ship44", ""},
        {"41", "pento01", "msg_shape", "tpento44", "pento44", ""},
        {"42", "ship01", "msg_ship", "tmore44", "ship44", "_case06"},
        {"42", "pento03", "msg_shape", "tpento44", "pento44", "_case04"},
        {"42", "pento01", "msg_shape", "tpento44", "pento44", "_case02"},
        {"42", "pento02", "msg_shape", "tpento44", "pento44", "_stick02"},
        {"42", "slon01", "msg_elephant", "tslon43", "slon43", ""},
        {"42", "ship02", "msg_ship", "tmore44", "ship44", ""},
        {"43", "pento02", "msg_shape", "tpento44", "pento44", "_case01"},
        {"43", "cost01", "msg_bone", "tcost42", "cost42", ""},
        {"43", "slon01", "msg_elephant", "tslon43", "slon43", ""},
        {"43", "ship02", "msg_ship", "tmore44", "ship44", ""},
        {"43", "pento01", "msg_shape", "tpento44", "pento44", ""},
        {"44", "pento01", "msg_shape", "tpento44", "pento44", "_case02"},
        {"44", "map03", "msg_sea", "tmore44", "more44", "+"},
        {"44", "key01", "msg_key", "tkey43", "key43", "+"},
        {"51", "water01", "msg_water", "twater51", "water51", "_case01"},
        {"51", "water02", "msg_water", "twater51", "water51", ""},
        {"51", "clock02", "msg_clock", "tclock54", "clock54", ""},
        {"51", "plitka04", "msg_tile", "tplitka52", "plitka52", ""},
        {"52", "water01", "msg_water", "twater51", "water51", ""},
        {"52", "water02", "msg_water", "twater51", "water51", "+"},
        {"52", "clock01", "msg_clock", "tclock54", "clock54", ""},
        {"52", "plitka02", "msg_tile", "tplitka52", "plitka52", ""},
        {"53", "clock01", "msg_clock", "tclock54", "clock54", ""},
        {"53", "arrow01", "msg_hand", "tclock54", "arrow54", "+"},
        {"54", "clock01", "msg_clock", "tclock54", "clock54", "_case01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.thing);
        for (const bool asked : {false, true}) {
            if (asked) items_->actionTaskAdd(c.task, c.item, 20, "", 0);
            Enter(c.scene);
            if (std::string(c.opener) == "+") Show({c.thing});
            if (*c.opener && *c.opener != '+') {
                Click(c.opener);
                EXPECT_EQ(Messages(), Names{}) << "the click that opens the case says nothing of what it shows";
                ASSERT_TRUE(Shown(c.thing)) << "the open case shows it";
            }
            Click(c.thing);
            if (asked) {
                EXPECT_FALSE(Shown(c.thing)) << "taken";
                EXPECT_EQ(items_->GetItemCount(c.item), 1);
                EXPECT_EQ(Messages(), Names{});
            } else {
                EXPECT_TRUE(Shown(c.thing)) << "it stays";
                EXPECT_EQ(items_->GetItemCount(c.item), 0);
                EXPECT_EQ(Messages(), Names{c.message});
                Wait(4000);
                EXPECT_EQ(Messages(), Names{}) << "the message went";
            }
        }
        Leave();
        items_->actionTaskDel(c.task);
        items_->actionItemDel(c.item);
    }
}

// With every thing lying about gone, the hint points at what asks for them until it has asked, and then at the
// next that has not asked, or at the way on.
TEST_F(WaitingThingsTest, PastWhatCanBeTakenTheHintPointsAtWhatAsksForTheThingsUntilItHasAsked) {
    const struct {
        const char* scene;
        const char* asker;
        const char* task;
        const char* earlier;  // a task asked for before, or ""
        const char* then;     // where the hint points once the task is asked for
    } cases[] = {
        {"41", "lvl01", "twt41", "", "none"},         {"43", "mg01", "tslon43", "", "way42"},
        {"44", "mg01", "tpento44", "", "map01"},      {"44", "map01", "tmore44", "tpento44", "way42"},
        {"51", "basin", "twater51", "", "way52"},     {"52", "plitka", "tplitka52", "", "spyhole"},
        {"54", "clockface", "tclock54", "", "way53"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.asker);
        if (*c.earlier) items_->actionTaskAdd(c.earlier, "gear", 1, "", 0);
        Enter(c.scene);
        Gone(Takeable({"pazzle", "wt0", "slon", "cost", "ship0", "pento", "water0", "clock0", "plitka0"}));
        EXPECT_EQ(HintTarget(), c.asker);
        items_->actionTaskAdd(c.task, "gear", 1, "", 0);
        Enter(c.scene);
        EXPECT_EQ(HintTarget(), c.then);
        Leave();
        items_->actionTaskDel(c.task);
        if (*c.earlier) items_->actionTaskDel(c.earlier);
    }
}

// In scene 53, past what can be taken, the hint points at the case until its lever lock has opened it, then on.
TEST_F(WaitingThingsTest, PastWhatCanBeTakenTheHintInSceneFiftyThreePointsAtTheCaseUntilItIsOpen) {
    Enter("53");
    Gone(Takeable({"pazzle", "clock0"}));
    EXPECT_EQ(HintTarget(), "casebox");
    Show({"case01"});
    Enter("53");
    EXPECT_EQ(HintTarget(), "way54") << "no clock piece is asked for: up to the clock";
}

// In scene 41, past its own work, the hint points at its one way out once the raised bar has opened it.
TEST_F(WaitingThingsTest, PastItsOwnWorkTheHintInSceneFortyOnePointsAtTheOpenWayOut) {
    items_->actionTaskAdd("twt41", "gear", 1, "", 0);
    Enter("41");
    Gone(Takeable({"pazzle", "wt0", "slon", "cost", "ship0", "pento"}));
    EXPECT_EQ(HintTarget(), "none");
    Show({"bar02"});
    Enter("41");
    EXPECT_EQ(HintTarget(), "bar02");
    items_->actionTaskDel("twt41");
}

// The shape beside scene 42's lid is out of reach while the lid is shut, and a click on it says so; with the lid
// open the click takes it.
TEST_F(WaitingThingsTest, TheShapeBesideTheShutLidSaysItIsOutOfReach) {
    items_->actionTaskAdd("tpento44", "pento44", 10, "", 0);
    Enter("42");
    Click("pento02");
    EXPECT_TRUE(Shown("pento02"));
    EXPECT_EQ(Messages(), Names{"msg_lid"});
    Click("_stick02");
    Click("pento02");
    EXPECT_FALSE(Shown("pento02"));
    EXPECT_EQ(items_->GetItemCount("pento44"), 1);
}

// Scene 42's open lid shuts again by itself: a click on it while open says so and leaves it open, and the hint never
// points at it.
TEST_F(WaitingThingsTest, TheOpenLidSaysItShutsAgainSoonAndIsNoHintTarget) {
    Enter("42");
    Click("_stick02");
    ASSERT_TRUE(Shown("stick02"));
    Click("stick02");
    EXPECT_EQ(Messages(), Names{"msg_lidopen"});
    EXPECT_TRUE(Shown("stick02"));
    EXPECT_NE(HintTarget(), "stick02");
}

// Every scene starts a visit with no message shown, also when one was on screen as the player left.
TEST_F(WaitingThingsTest, AVisitStartsWithNoMessageShown) {
    for (const char* scene : {"31", "32", "33", "34", "41", "42", "43", "44", "51", "52", "53", "54"}) {
        SCOPED_TRACE(scene);
        Enter(scene);
        Names banners;
        for (const PictureRecord& p : SampleIndex::In(index_.pictures, Dir())) {
            if (LeafOf(p.name).rfind("msg_", 0) == 0) banners.push_back(LeafOf(p.name));
        }
        ASSERT_FALSE(banners.empty());
        Show(banners);
        Enter(scene);
        EXPECT_EQ(Messages(), Names{});
    }
}

}  // namespace
}  // namespace sample_test
