/*
 * Tests the player's task list: tasks with up to two items each, their needs and counts, and the
 * text under "Tasks" in the prefs that keeps them between runs. A GameItems reads that text when
 * it is built, and a command that changes the list writes it anew and plays an effect. The fixture
 * therefore watches three things: the list itself through Items() and Names(), the saved text
 * through Saved(), and the sound through NextLevel(). Tests often build the list first and then
 * overwrite the saved text with "unchanged", so that any later save shows.
 */
#include "game/items/gameitems.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/prefs/prefsdb.h"
#include "game/sound/gamesound.h"
#include "tests/support/game/playerprefs.h"
#include "tests/support/game/scenesoundtest.h"
#include "tests/support/testlog.h"

namespace {

using Brassmoor::GameItems;
using Brassmoor::GameSound;
using TS50::TPrefsDB;
using TS50::TString;
using TS50::testing::Occurrences;

// Each effect's sound is a short constant level of its own bit, so the next sample of the mix tells which played.
constexpr struct {
    // The levels are powers of two, so effects heard together would still be told apart: 64 + 256
    // = 320 can only be sfxTaskAdd with sfxItemAdd.
    const char* effect;
    int level;
} kEffects[] = {
    {"sfxTaskAdd", 64}, {"sfxTaskDone", 128}, {"sfxItemAdd", 256}, {"sfxItemSub", 512}, {"sfxItemDone", 1024}};

// A name outside the table answers 0, which is also the level of silence, so a test has to pass a
// name spelt as in kEffects.
int Level(const char* effect) {
    for (const auto& e : kEffects) {
        if (std::string(e.effect) == effect) return e.level;
    }
    return 0;
}

// What a test compares of an item: name, got, need.
struct Counts {
    // A need of 0 marks an item that is done or a slot that was never filled; the name tells the
    // two apart.
    std::string name;
    int got, need;
    bool operator==(const Counts& o) const { return name == o.name && got == o.got && need == o.need; }
};
// Lets a failed comparison print the lists readably, as "gear 1/3", count before need.
std::ostream& operator<<(std::ostream& out, const Counts& c) { return out << c.name << " " << c.got << "/" << c.need; }

// Gives each test a sound player that knows the five effects and a prefs store in the user folder,
// which a test can close and open again to stand for a new run.
class GameItemsTest : public game_test::SceneSoundTest {
protected:
    void SetUp() override {
        SceneSoundTest::SetUp();
        std::string table;
        for (const auto& e : kEffects) {
            PutSound(std::string("audio/sfx/") + e.effect + ".ogg", 0.02, static_cast<std::int16_t>(e.level));
            // Each line ties an effect's name to its file without folder and ending: "sfxItemAdd"
            // goes to "sfx/sfxItemAdd", put above as audio/sfx/sfxItemAdd.ogg.
            table += std::string("registerSFX(\"") + e.effect + "\", \"sfx/" + e.effect + "\")\n";
        }
        Put(GameSound::kTablePath, table);
        sound_ = std::make_unique<GameSound>();
        // GameItems is given only the prefs when it is built, so its effects are heard through
        // this program-wide pointer.
        Brassmoor::gGameSound = sound_.get();
        prefs_ = game_test::OpenPlayerPrefs(PrefsPath());
    }
    void TearDown() override {
        // Cleared before the sound is freed, so that the pointer does not dangle between tests.
        Brassmoor::gGameSound = nullptr;
        sound_.reset();
        prefs_.reset();
        SceneSoundTest::TearDown();
    }

    std::string PrefsPath() const { return UserFolder() + "/prefsdb.dat"; }
    TString Saved() { return prefs_->GetString("Tasks", "<none>", TPrefsDB::kCurrentUser); }
    // Writes past GameItems, both to prepare a list for loading and to leave a marker that a later
    // save would replace.
    void SetSaved(const std::string& text) { prefs_->SetString("Tasks", text.c_str(), TPrefsDB::kCurrentUser, false); }

    // Every item of the list, used or not, in order.
    static std::vector<Counts> Items(const GameItems& items) {
        // Two entries per task, so task t stands at 2t and 2t + 1, and an empty second item shows
        // as {"", 0, 0}.
        std::vector<Counts> out;
        for (const GameItems::Task& t : items.tasks) {
            for (const GameItems::TaskItem* i : {&t.item1, &t.item2}) out.push_back({i->name.CStr(), i->got, i->need});
        }
        return out;
    }
    static std::vector<std::string> Names(const GameItems& items) {
        std::vector<std::string> out;
        for (const GameItems::Task& t : items.tasks) out.push_back(t.name.CStr());
        return out;
    }

    std::unique_ptr<GameSound> sound_;
    std::unique_ptr<TPrefsDB> prefs_;
};

TEST_F(GameItemsTest, AnAddedTaskIsSavedAsOneStatementAndRestoredWithOneItem) {
    {
        GameItems items(*prefs_);
        EXPECT_TRUE(items.tasks.empty());
        items.actionTaskAdd("gears", "gear", 3, "", 0);
        // The fields are the task, then name, need and count of each item: gear needs 3 and has 0.
        EXPECT_EQ(Saved(), TString("loadTask(\"gears\", \"gear\", 3, 0, \"\", 0, 0); "));
        EXPECT_EQ(NextLevel(), Level("sfxTaskAdd"));
        ASSERT_EQ(items.tasks.size(), 1u);
        // Only a task added in play is announced, by its pulse and by the panel opening with a
        // hold time; the same task restored below has no pulse and leaves the panel closed.
        EXPECT_FLOAT_EQ(items.tasks[0].newPulse, 3.0f);
        EXPECT_TRUE(items.panelOpen);
        EXPECT_FLOAT_EQ(items.holdTimer, 3.0f);
    }
    GameItems restored(*prefs_);
    EXPECT_EQ(Items(restored), (std::vector<Counts>{{"gear", 0, 3}, {"", 0, 0}}));
    EXPECT_EQ(restored.tasks[0].newPulse, 0.0f);
    EXPECT_FALSE(restored.panelOpen);
}

TEST_F(GameItemsTest, ASecondTaskLeavesAnOpenPanelAsItIs) {
    GameItems items(*prefs_);
    items.actionTaskAdd("gears", "gear", 3, "key", 1);
    // A value that opening the panel would not leave: the first task set the timer to 3, so -1
    // still standing after the second shows that the open panel was not opened again.
    items.holdTimer = -1.0f;
    items.actionTaskAdd("lamp", "bulb", 1, "oil", 0);
    EXPECT_TRUE(items.panelOpen);
    EXPECT_FLOAT_EQ(items.holdTimer, -1.0f);
    EXPECT_EQ(Items(items), (std::vector<Counts>{{"gear", 0, 3}, {"key", 0, 1}, {"bulb", 0, 1}, {"", 0, 0}}));
}

TEST_F(GameItemsTest, ItemCommandsChangeTheFirstMatchingItemAndSaveAndSound) {
    // "gear" is in both tasks, 0 of 3 in the first and 1 of 2 in the second, so a command that
    // went past the first match would show in the third entry.
    const std::string start =
        "loadTask(\"chest\", \"gear\", 3, 0, \"key\", 1, 0); loadTask(\"clock\", \"gear\", 2, 1, \"bolt\", 1, 0); ";
    // Taking a gear away finds the first one at 0 and leaves it there; it does not go on to the
    // second, which has 1, yet it still saves, sounds and pulses. Deleting sets need and count to
    // 0 but keeps the name. Names match by case, so "Gear" finds nothing.
    const struct {
        void (GameItems::*command)(TString);
        const char* item;
        std::vector<Counts> after;
        const char* effect;  // null: nothing changes, nothing is saved or heard
    } cases[] = {
        {&GameItems::actionItemAdd,
         "gear",
         {{"gear", 1, 3}, {"key", 0, 1}, {"gear", 1, 2}, {"bolt", 0, 1}},
         "sfxItemAdd"},
        {&GameItems::actionItemAdd,
         "bolt",
         {{"gear", 0, 3}, {"key", 0, 1}, {"gear", 1, 2}, {"bolt", 1, 1}},
         "sfxItemAdd"},
        {&GameItems::actionItemSub,
         "gear",
         {{"gear", 0, 3}, {"key", 0, 1}, {"gear", 1, 2}, {"bolt", 0, 1}},
         "sfxItemSub"},
        {&GameItems::actionItemDel,
         "key",
         {{"gear", 0, 3}, {"key", 0, 0}, {"gear", 1, 2}, {"bolt", 0, 1}},
         "sfxItemDone"},
        {&GameItems::actionItemAdd, "Gear", {{"gear", 0, 3}, {"key", 0, 1}, {"gear", 1, 2}, {"bolt", 0, 1}}, nullptr},
        {&GameItems::actionItemSub, "nut", {{"gear", 0, 3}, {"key", 0, 1}, {"gear", 1, 2}, {"bolt", 0, 1}}, nullptr},
        {&GameItems::actionItemDel, "", {{"gear", 0, 3}, {"key", 0, 1}, {"gear", 1, 2}, {"bolt", 0, 1}}, nullptr},
    };
    for (const auto& c : cases) {
        SetSaved(start);
        GameItems items(*prefs_);
        // The list is loaded by now, so the marker does not touch it and can only disappear
        // through a save by the command.
        SetSaved("unchanged");
        (items.*c.command)(c.item);
        EXPECT_EQ(Items(items), c.after) << c.item;
        EXPECT_EQ(NextLevel(), c.effect ? Level(c.effect) : 0) << c.item;
        if (c.effect) {
            EXPECT_EQ(Saved(), items.FormatTasks()) << c.item;
            // Loaded items start without a pulse, so a sum of 1 means that one slot was pulsed.
            // Adding and taking away pulse their slot, deleting does not.
            const bool pulsed = items.tasks[0].item1.pulse + items.tasks[0].item2.pulse + items.tasks[1].item1.pulse +
                                    items.tasks[1].item2.pulse ==
                                1.0f;
            EXPECT_EQ(pulsed, c.command != &GameItems::actionItemDel) << c.item;
        } else {
            EXPECT_EQ(Saved(), TString("unchanged")) << c.item;
        }
    }
}

// A flight's item: its take counts and saves silently, its arrival only pulses and sounds.
TEST_F(GameItemsTest, ATakenItemIsCountedAndSavedSilentlyAndItsArrivalPulsesAndSoundsWithoutCounting) {
    // Together the two calls do the work of actionItemAdd, split so that FlyingItems can count at
    // the start of a flight and show the item at its end.
    SetSaved("loadTask(\"chest\", \"gear\", 3, 0, \"key\", 1, 0); ");
    GameItems items(*prefs_);
    SetSaved("unchanged");
    items.TakeItem("gear");
    EXPECT_EQ(Items(items), (std::vector<Counts>{{"gear", 1, 3}, {"key", 0, 1}}));
    EXPECT_EQ(Saved(), items.FormatTasks());
    EXPECT_EQ(NextLevel(), 0);
    EXPECT_EQ(items.tasks[0].item1.pulse, 0.0f);

    // TakeItem's save replaced the marker, so it is set again before the arrival is tested.
    SetSaved("unchanged");
    items.ShowArrival("gear");
    EXPECT_EQ(Items(items), (std::vector<Counts>{{"gear", 1, 3}, {"key", 0, 1}}));
    EXPECT_EQ(Saved(), TString("unchanged"));
    EXPECT_EQ(NextLevel(), Level("sfxItemAdd"));
    EXPECT_EQ(items.tasks[0].item1.pulse, 1.0f);

    items.TakeItem("nut");
    items.ShowArrival("nut");
    EXPECT_EQ(Items(items), (std::vector<Counts>{{"gear", 1, 3}, {"key", 0, 1}}));
    EXPECT_EQ(Saved(), TString("unchanged"));
    EXPECT_EQ(NextLevel(), 0) << "an item no task has is neither counted nor shown";
}

TEST_F(GameItemsTest, CountsMayPassTheNeedAndQueriesAnswerTheFirstMatch) {
    GameItems items(*prefs_);
    items.actionTaskAdd("chest", "gear", 2, "", 0);
    items.actionTaskAdd("clock", "gear", 5, "spring", 4);
    // All three go to the first gear, which ends at 3 of 2; the surplus does not pass to the
    // clock's gear, and the queries below do not add the two up.
    for (int i = 0; i < 3; ++i) items.actionItemAdd("gear");
    const struct {
        const char* item;
        int count, needed;
    } cases[] = {{"gear", 3, 2}, {"spring", 0, 4}, {"nut", 0, 0}, {"", 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(items.GetItemCount(c.item), c.count) << c.item;
        EXPECT_EQ(items.GetItemNeeded(c.item), c.needed) << c.item;
    }
    EXPECT_TRUE(items.logicTaskExist("clock"));
    // Only task names are looked at: "gear" is an item here, not a task.
    EXPECT_FALSE(items.logicTaskExist("gear"));
}

// An item is whole, to be picked up from its slot, once its count reaches its need, and no longer once it is done.
TEST_F(GameItemsTest, AnItemIsCompleteFromItsNeedOnUntilItIsDone) {
    GameItems items(*prefs_);
    items.actionTaskAdd("chest", "gear", 3, "key", 1);
    EXPECT_FALSE(items.logicItemComplete("gear"));
    items.actionItemAdd("gear");
    items.actionItemAdd("gear");
    EXPECT_FALSE(items.logicItemComplete("gear")) << "two of three";
    items.actionItemAdd("gear");
    EXPECT_TRUE(items.logicItemComplete("gear"));
    EXPECT_FALSE(items.logicItemComplete("key"));
    // Deleting sets the need to 0, which any count reaches, so comparing count with need alone
    // would call a finished item complete.
    items.actionItemDel("gear");
    EXPECT_FALSE(items.logicItemComplete("gear")) << "done with";
    EXPECT_FALSE(items.logicItemComplete("nut"));
    EXPECT_FALSE(items.logicItemComplete(""));
}

TEST_F(GameItemsTest, TaskDelRemovesOnlyTheFirstTaskOfThatName) {
    GameItems items(*prefs_);
    items.actionTaskAdd("door", "key", 1, "", 0);
    items.actionTaskAdd("lamp", "bulb", 1, "", 0);
    items.actionTaskAdd("door", "handle", 1, "", 0);
    // Lets the sounds of the three adds run out, so that the next level read is that of
    // sfxTaskDone alone.
    Step(30);
    items.actionTaskDel("door");
    // The first "door", with the key, is gone; the later one keeps its place behind "lamp", and
    // its handle tells which of the two was left.
    EXPECT_EQ(Names(items), (std::vector<std::string>{"lamp", "door"}));
    EXPECT_EQ(items.tasks[1].item1.name, TString("handle"));
    EXPECT_EQ(Saved(), items.FormatTasks());
    EXPECT_EQ(NextLevel(), Level("sfxTaskDone"));
    SetSaved("unchanged");
    items.actionTaskDel("well");
    EXPECT_EQ(Names(items), (std::vector<std::string>{"lamp", "door"}));
    EXPECT_EQ(Saved(), TString("unchanged"));
    EXPECT_EQ(NextLevel(), 0);
}

// Names with quotes, a backslash, a line break, control characters and letters beyond ASCII go
// through saving, closing and reopening the store, and loading.
TEST_F(GameItemsTest, TheListIsSavedAndLoadedBackIdenticalAcrossRuns) {
    std::string saved;
    {
        GameItems items(*prefs_);
        items.actionTaskAdd("gears", "gear", 3, "key", 1);
        items.actionTaskAdd("pazzle", "piece", 9, "", 0);
        items.actionTaskAdd("say \"hi\"", "back\\slash", 2, "two\nlines", 2);
        items.actionTaskAdd("Uhrwerk", "Zahnräder", 4, "", 0);
        // The literal is split because C++ would otherwise read the 5 as part of the hex escape.
        items.actionTaskAdd(
            "bell\x01"
            "5",
            "tab\there", 1, "", 0);
        items.actionItemAdd("gear");
        items.actionItemAdd("gear");
        items.actionItemAdd("two\nlines");
        items.actionItemDel("key");
        // One piece is added and two are taken away: the count goes 1, 0, 0 and does not fall
        // below zero.
        items.actionItemAdd("piece");
        items.actionItemSub("piece");
        items.actionItemSub("piece");
        saved = Saved().CStr();
        prefs_->SetString("CurLevel", "31", TPrefsDB::kCurrentUser, false);
        prefs_->Commit();
    }
    // The old store is closed before the file is opened again, so what follows is read from what
    // Commit wrote and not from memory.
    prefs_.reset();
    prefs_ = game_test::OpenPlayerPrefs(PrefsPath());
    EXPECT_EQ(std::string(Saved().CStr()), saved);
    GameItems restored(*prefs_);
    EXPECT_EQ(Names(restored), (std::vector<std::string>{"gears", "pazzle", "say \"hi\"", "Uhrwerk",
                                                         "bell\x01"
                                                         "5"}));
    // The done key keeps its name but, with need 0, item2 is not restored.
    EXPECT_EQ(Items(restored), (std::vector<Counts>{{"gear", 2, 3},
                                                    {"", 0, 0},
                                                    {"piece", 0, 9},
                                                    {"", 0, 0},
                                                    {"back\\slash", 0, 2},
                                                    {"two\nlines", 1, 2},
                                                    {"Zahnräder", 0, 4},
                                                    {"", 0, 0},
                                                    {"tab\there", 0, 1},
                                                    {"", 0, 0}}));
    // Control characters are written as three-digit decimal escapes, so in "bell\0015" the 5 stays
    // a character of its own, while "ä" is written as it is. The finished key is gone from the
    // first statement, so this text differs from the one saved before.
    EXPECT_EQ(std::string(restored.FormatTasks().CStr()),
              "loadTask(\"gears\", \"gear\", 3, 2, \"\", 0, 0); loadTask(\"pazzle\", \"piece\", 9, 0, \"\", 0, 0); "
              "loadTask(\"say \\\"hi\\\"\", \"back\\\\slash\", 2, 0, \"two\\nlines\", 2, 1); "
              "loadTask(\"Uhrwerk\", \"Zahnräder\", 4, 0, \"\", 0, 0); "
              "loadTask(\"bell\\0015\", \"tab\\009here\", 1, 0, \"\", 0, 0); ");
    EXPECT_EQ(prefs_->GetString("CurLevel", "", TPrefsDB::kCurrentUser), TString("31"));
}

TEST_F(GameItemsTest, SavedTextWrittenAsOtherLuaOfTheSameMeaningReads) {
    // The text has single quotes, free spacing, a line break between arguments and no semicolon
    // after the first statement. "\065" is the letter A. Numbers are cut towards zero: 2.9 gives
    // 2, 1e1 gives 10, and -0.5 gives 0, which does not count as negative and so logs nothing.
    SetSaved("loadTask( 'a' ,\"b\\065\\t\",\n 2.9, -0.5 , '', 0, 0 )\r\nloadTask(\"c\", \"d\", 1e1, 0, \"e\", 1, 1);");
    GameItems items(*prefs_);
    EXPECT_EQ(Names(items), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(Items(items), (std::vector<Counts>{{"bA\t", 0, 2}, {"", 0, 0}, {"d", 0, 10}, {"e", 1, 1}}));
    EXPECT_FALSE(LogHas("GameItems:"));
}

TEST_F(GameItemsTest, ACorruptSavedListIsLoggedAndKeepsTheTasksBeforeTheFaultAndEveryOtherValue) {
    // One whole statement: placed before a fault it has to survive, placed after one it has to be
    // left unread.
    const std::string good = "loadTask(\"gears\", \"gear\", 3, 1, \"\", 0, 0); ";
    const struct {
        std::string text;
        std::size_t kept;
        // The text is read as a row of loadTask statements and not run as Lua, so a loop or a call
        // such as os.exit is just a fault at its first word. Reading stops at the first fault and
        // does not look for a later good statement. A line break inside quotes ends the name
        // unfinished, and "\999" is more than one character can hold.
        const char* fault;
    } cases[] = {
        {good + "loadTask(\"lamp\", \"bulb\", 1", 1, "expected ','"},
        {good + "loadTask(\"lamp\", \"bulb\", 1, 0, \"\", 0, 0", 1, "expected ')'"},
        {good + "os.exit(1)", 1, "expected loadTask"},
        {"while true do end " + good, 0, "expected loadTask"},
        {"\x1bLJ\x02\x0a" + good, 0, "expected loadTask"},
        {good + "loadTask(gears, \"x\", 1, 0, \"\", 0, 0); ", 1, "expected a name in quotes"},
        {good + "loadTask(\"a\", \"b\", x, 0, \"\", 0, 0); ", 1, "expected a number"},
        {good + "loadTask(\"a\", \"b\", 1.2.3, 0, \"\", 0, 0); ", 1, "malformed number"},
        {good + "loadTask(\"a\nb\", \"b\", 1, 0, \"\", 0, 0); ", 1, "unfinished name"},
        {good + "loadTask(\"a\\999\", \"b\", 1, 0, \"\", 0, 0); ", 1, "escape too large"},
    };
    // The log grows over all the cases, so each load has to raise the total by exactly one.
    std::size_t reported = 0;
    for (const auto& c : cases) {
        // Values beside the list are set first, to show that a corrupt list does not cost the
        // player the rest of the prefs.
        prefs_->SetString("CurLevel", "42", TPrefsDB::kCurrentUser, false);
        prefs_->SetInt("SkyPosX", 300, TPrefsDB::kCurrentUser, false);
        SetSaved(c.text);
        GameItems items(*prefs_);
        EXPECT_EQ(items.tasks.size(), c.kept) << c.text;
        EXPECT_EQ(Occurrences(LogText(), "GameItems: the saved task list is corrupt at character "), ++reported)
            << c.text;
        EXPECT_TRUE(
            LogHas(std::string("(") + c.fault + "); the " + std::to_string(c.kept) + " tasks before it are kept"))
            << c.text;
        // Loading writes nothing: the saved text stays until the player changes the list.
        EXPECT_EQ(std::string(Saved().CStr()), c.text);
        EXPECT_EQ(prefs_->GetString("CurLevel", "", TPrefsDB::kCurrentUser), TString("42"));
        EXPECT_EQ(prefs_->GetInt("SkyPosX", 0, TPrefsDB::kCurrentUser), 300);
    }
}

TEST_F(GameItemsTest, NegativeSavedCountsAreLoggedAndCountAsZero) {
    // -3, -1 and -4 become 0 while the key's need of 2 stands. The task is kept, and its first
    // item keeps its name even with a need of 0, unlike a second item, which is dropped on
    // loading.
    SetSaved("loadTask(\"gears\", \"gear\", -3, -1, \"key\", 2, -4); ");
    GameItems items(*prefs_);
    EXPECT_EQ(Items(items), (std::vector<Counts>{{"gear", 0, 0}, {"key", 0, 2}}));
    EXPECT_TRUE(LogHas("GameItems: saved task \"gears\" has a negative count"));
}

}  // namespace
