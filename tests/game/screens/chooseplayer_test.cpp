#include "game/screens/chooseplayer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/base/settings.h"
#include "core/online/hiscores.h"
#include "core/prefs/prefsdb.h"
#include "core/window/button.h"
#include "game/app/windowtypes.h"
#include "game/player/playermanager.h"
#include "tests/game/screens/screentest.h"
#include "tests/support/windowdrawtest.h"

namespace Brassmoor {
namespace chooseplayer_test {

using namespace TS50;

// The chooser made by a dialog script through its window type, with a player manager over a preferences file of
// the test's own. The dialog's UpdatePlayerChoices keeps what it was handed in globals the test reads.
class ChoosePlayerTest : public TS50::testing::WindowDrawTest {
protected:
    ChoosePlayerTest() : WindowDrawTest(320, 240) {}
    void SetUp() override {
        WindowDrawTest::SetUp();
        SetSetting("encryptionkey", "abcdefghiJKL");
        RegisterWindowTypes(*manager_, GameWindowTypes());
        players_ = std::make_unique<PlayerManager>(std::make_unique<TPrefsDB>(true, "prefsdb.dat"),
                                                   std::make_unique<TVtHiscores>(false), script_.get());
        gPlayerManager = players_.get();
        Run("function UpdatePlayerChoices(n, c, names) gotCount, gotCurrent, gotNames = n, c, names end");
    }
    void TearDown() override {
        gPlayerManager = nullptr;
        players_.reset();
        ClearSettings();
        WindowDrawTest::TearDown();
    }

    void Run(const std::string& code) { EXPECT_TRUE(script_->DoLuaString(code.c_str())) << code; }
    std::string Lua(const std::string& code) {
        EXPECT_TRUE(script_->DoLuaString(("return tostring(" + code + ")").c_str(), -1, 1)) << code;
        return script_->PopString().CStr();
    }
    TChoosePlayer* Open() {
        std::string code = "ChoosePlayerWindow{ name = 'chooser', x = 0, y = 0, w = 320, h = 240";
        for (int i = 0; i < TChoosePlayer::kChoices; ++i) {
            code += ", Button{ name = 'button" + std::to_string(i) +
                    "', type = kToggle, x = 10, y = " + std::to_string(4 + 22 * i) + ", w = 100, h = 20 }";
        }
        manager_->RunScriptWithWindow(dialog_, (code + " }()").c_str());
        return CheckedCast<TChoosePlayer>(dialog_->FindChild("chooser", -1));
    }
    std::vector<std::string> NamesHanded() {
        std::vector<std::string> names;
        const int count = std::stoi(Lua("#gotNames"));
        for (int i = 1; i <= count; ++i) names.push_back(Lua("gotNames[" + std::to_string(i) + "]"));
        return names;
    }

    std::unique_ptr<PlayerManager> players_;
};

// The dialog is handed the count, the current player and at most ten names, each as the player typed it: a name
// is a value, never Lua text.
TEST_F(ChoosePlayerTest, TheDialogIsHandedThePlayersAsTheyAre) {
    struct Case {
        const char* what;
        std::vector<std::string> names;
        int current;
    };
    const std::string hostile = "x\" .. (function() hacked = true end)() .. \"";
    const Case cases[] = {
        {"no players", {}, -1},
        {"names Lua would read as code", {"O'Brien", hostile, "a\\b\nc", "]]--", "Ada"}, 4},
        {"twelve players", {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7", "p8", "p9", "p10", "p11"}, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        while (players_->GetNumUsers() > 0) players_->DeleteUser(0);
        for (const std::string& name : c.names) players_->CreateNewUser(name.c_str());
        ASSERT_EQ(players_->GetNumUsers(), static_cast<int>(c.names.size()));
        players_->SetCurrentUser(c.current);
        TChoosePlayer* chooser = Open();
        ASSERT_NE(chooser, nullptr);
        EXPECT_EQ(Lua("gotCount"), std::to_string(c.names.size()));
        EXPECT_EQ(Lua("gotCurrent"), std::to_string(c.current));
        std::vector<std::string> expected = c.names;
        if (expected.size() > TChoosePlayer::kChoices) expected.resize(TChoosePlayer::kChoices);
        EXPECT_EQ(NamesHanded(), expected);
        EXPECT_EQ(Lua("hacked"), "nil");
        dialog_->DeleteChildren();
        manager_->ProcessMessages();
    }
}

// The selection is the first toggled button; with none toggled there is no player chosen (not player 0), so the
// dialog can refuse to go on.
TEST_F(ChoosePlayerTest, TheSelectionIsTheFirstToggledButtonOrNone) {
    for (const char* name : {"Ada", "Bert", "Cleo"}) players_->CreateNewUser(name);
    TChoosePlayer* chooser = Open();
    ASSERT_NE(chooser, nullptr);
    struct Case {
        std::vector<int> toggled;
        int selected;
        const char* name;
    };
    const Case cases[] = {{{}, -1, ""}, {{1}, 1, "Bert"}, {{2, 0}, 0, "Ada"}, {{7}, 7, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        for (int i = 0; i < TChoosePlayer::kChoices; ++i) {
            CheckedCast<TButton>(chooser->FindChild(("button" + std::to_string(i)).c_str(), -1))->SetToggleState(false);
        }
        for (int i : c.toggled) {
            CheckedCast<TButton>(chooser->FindChild(("button" + std::to_string(i)).c_str(), -1))->SetToggleState(true);
        }
        EXPECT_EQ(Lua("GetCurrentSelectedUser()"), std::to_string(c.selected));
        EXPECT_EQ(Lua("GetSelectedPlayerName()"), c.name);
    }
}

// The chooser's Lua functions go with it: a call after the dialog closed is a Lua error, not a call into a
// deleted window.
TEST_F(ChoosePlayerTest, TheLuaFunctionsGoWithTheWindow) {
    players_->CreateNewUser("Ada");
    ASSERT_NE(Open(), nullptr);
    EXPECT_EQ(Lua("GetCurrentSelectedUser()"), "-1");
    dialog_->DeleteChildren();
    manager_->DestroyPendingWindows();
    for (const char* call : {"GetCurrentSelectedUser()", "GetSelectedPlayerName()", "SetPlayerChoices()"}) {
        SCOPED_TRACE(call);
        EXPECT_FALSE(script_->DoLuaString(TString("return ") + call, -1, 1));
    }
}

}  // namespace chooseplayer_test
}  // namespace Brassmoor

namespace game_test {
namespace {

// The game's own player choice, opened as the main loop opens it, over the player manager's players.
using ChoosePlayerDialogTest = ScreenTest;

// The chooser opens with the current player chosen, so "Delete" must not act at once: it asks first. "Keep" and
// Escape leave the player with the progress and the scores, and so does the chooser's Cancel afterwards; only "yes"
// deletes.
TEST_F(ChoosePlayerDialogTest, DeletingAPlayerAsksFirstAndOnlyYesDeletes) {
    players_->CreateNewUser("Bert");
    players_->LogHighScore(420, false, false);
    prefs_->SetString("CurLevel", "31", TS50::TPrefsDB::kCurrentUser, true);
    struct Case {
        const char* answer;  // null: Escape
        bool deleted;
    };
    for (const Case& c : {Case{"no", false}, Case{nullptr, false}, Case{"yes", true}}) {
        SCOPED_TRACE(c.answer ? c.answer : "Escape");
        TS50::TModalWindow* chooser = Open("scripts/chooseplayer.lua");
        ASSERT_NE(chooser, nullptr);
        auto* bert = TS50::CheckedCast<TS50::TButton>(chooser->FindChild("button1", -1));
        ASSERT_NE(bert, nullptr);
        EXPECT_TRUE(bert->GetToggleState()) << "the current player is chosen";
        ClickOn(chooser, "delete");
        TS50::TModalWindow* question = manager_->GetModalStack().back();
        ASSERT_NE(question->FindChild("yes", -1), nullptr) << "a question, not a deletion\n" << LogText();
        EXPECT_EQ(players_->GetNumUsers(), 2);
        if (c.answer) {
            ClickOn(question, c.answer);
        } else {
            Key(TS50::kKeyEscape);
        }
        Step(20);
        Step(20);
        manager_->DestroyPendingWindows();
        EXPECT_FALSE(IsOpen(question));
        ASSERT_TRUE(IsOpen(chooser)) << "back in the player choice";
        ClickOn(chooser, "cancel");
        Step(20);
        manager_->DestroyPendingWindows();
        EXPECT_FALSE(IsOpen(chooser));
        EXPECT_EQ(players_->GetNumUsers(), c.deleted ? 1 : 2);
        EXPECT_EQ(players_->IsNameInUse("Bert"), !c.deleted);
        EXPECT_EQ(players_->hiscores->GetScoreCount(true), c.deleted ? 0 : 1) << "the scores go with the player only";
        if (!c.deleted) {
            EXPECT_EQ(std::string(players_->GetCurrentUserName().CStr()), "Bert");
            EXPECT_EQ(std::string(prefs_->GetString("CurLevel", "", TS50::TPrefsDB::kCurrentUser).CStr()), "31");
        }
    }
}

}  // namespace
}  // namespace game_test
