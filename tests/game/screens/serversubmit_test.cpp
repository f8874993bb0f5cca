#include "game/screens/serversubmit.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/prefs/prefsdb.h"
#include "core/window/text.h"
#include "game/screens/hiscore.h"
#include "tests/game/screens/screentest.h"

namespace game_test {
namespace {

using Brassmoor::TServerSubmit;

constexpr char kSubmitLayout[] = "scripts/submit.lua";

// The score submission form of the sample assets, sending to the test server.
class ServerSubmitTest : public OnlineScreenTest {
protected:
    TServerSubmit* OpenForm() {
        dialog_ = Open(kSubmitLayout);
        return dialog_ ? TS50::CheckedCast<TServerSubmit>(dialog_->FindChild("submit", -1)) : nullptr;
    }
    bool Shown(const char* name) {
        TS50::TWindow* window = dialog_->FindChild(name, -1);
        return window && window->HasFlag(TS50::kWindowVisible);
    }
    std::string TextOf(const char* name) {
        auto* text = TS50::CheckedCast<TS50::TText>(dialog_->FindChild(name, -1));
        return text ? text->GetText().CStr() : "<none>";
    }
    // Types into an edit after a click on it.
    void Type(const char* edit, const std::string& text) {
        ClickOn(dialog_, edit);
        for (const char c : text) Key(static_cast<unsigned char>(c));
    }
    // Empties an edit as the player does, wherever the click left the caret: Delete and Backspace over every
    // character.
    void Clear(const char* edit) {
        ClickOn(dialog_, edit);
        for (std::size_t n = TextOf(edit).size(); n > 0; --n) {
            Key(TS50::kKeyDelete);
            Key(TS50::kKeyBackspace);
        }
        EXPECT_EQ(TextOf(edit), "");
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) Step(20);
        manager_->DestroyPendingWindows();
    }
    // Sends "Ada" from a new form and finds the message where the edits were drawn.
    void ExpectTheMessageInPlaceOfTheEdits(const char* shot);

    TS50::TModalWindow* dialog_ = nullptr;
};

// Every road through the form against the server: an anonymous score, one under an account, a wrong password, an
// unreachable server, a reply too large to read, nothing to send, and the ways out. A failure keeps the form open
// with the message and an OK back to editing; success closes it with the outcome.
TEST_F(ServerSubmitTest, EveryRoadThroughTheForm) {
    server_.AddUser("ada_online", "pw");
    struct Case {
        const char* what;
        bool withScore;
        std::function<void()> before;  // done to the server first
        std::function<void()> fill;
        const char* press;
        bool closed;
        const char* result;             // the dialog's result; "nil" for none
        std::vector<std::string> rows;  // the story-mode rows the server gained, "name:score"
    };
    auto name = [this](const char* n) { return [this, n] { Type("nameedit", n); }; };
    auto login = [this](const char* password) {
        return [this, password] {
            Type("accountedit", "ada_online");
            Type("passedit", password);
        };
    };
    const std::string tooLarge(2u << 20, 'x');
    hiscore_test::HiscoreServer* server = &server_;
    // In this order: the new player and the stopped server stay for the cases after them.
    const Case cases[] = {
        {"an anonymous score", true, nullptr, name("Ada B"), "submittoserver", true, "qualified", {"Ada B:420"}},
        {"a score under an account",
         true,
         nullptr,
         login("pw"),
         "submittoserver",
         true,
         "qualified",
         {"ada_online:420"}},
        {"Enter sends", true, nullptr, name("Ada C"), nullptr, true, "qualified", {"Ada C:420"}},
        // Right after a success: a form that waited for a request that never started would find that one's
        // outcome and close as if it had sent.
        {"nothing to send",
         false,
         [this] { players_->CreateNewUser("Nobody"); },
         name("Ada F"),
         "submittoserver",
         false,
         "nil",
         {}},
        {"a name the service refuses",
         true,
         nullptr,
         [this] {
             ClickOn(dialog_, "nameedit");
             for (const int c : {0x41, 0x64, 0xE9}) Key(c);
         },
         "submittoserver",
         false,
         "nil",
         {}},
        {"a wrong password", true, nullptr, login("nope"), "submittoserver", false, "nil", {}},
        {"a reply too large",
         true,
         [server, &tooLarge] { server->SetNextReply(tooLarge); },
         name("Ada E"),
         "submittoserver",
         false,
         "nil",
         {}},
        {"cancel", true, nullptr, name("Ada G"), "cancel", true, "cancel", {}},
        {"an unreachable server",
         true,
         [server] { server->Stop(); },
         name("Ada D"),
         "submittoserver",
         false,
         "nil",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) c.before();
        const std::size_t before = server_.Rows(kStoryMode).size();
        if (c.withScore) players_->LogHighScore(420, false, false);
        TServerSubmit* form = OpenForm();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Shown("submittoserver"), !TextOf("nameedit").empty() || !TextOf("accountedit").empty());
        EXPECT_EQ(TextOf("passedit"), "") << "no password is ever filled in";
        Clear("nameedit");
        Clear("accountedit");
        EXPECT_FALSE(Shown("submittoserver")) << "nothing to send under";
        c.fill();
        EXPECT_TRUE(Shown("submittoserver"));
        if (c.press) {
            ClickOn(dialog_, c.press);
        } else {
            Key(TS50::kKeyEnter);
        }
        Settle();
        EXPECT_EQ(IsOpen(dialog_), !c.closed);
        EXPECT_EQ(Lua("result"), c.result);
        std::vector<std::string> rows;
        const std::vector<hiscore_test::HiscoreServer::Row> all = server_.Rows(kStoryMode);
        for (std::size_t i = before; i < all.size(); ++i)
            rows.push_back(all[i].name + ":" + std::to_string(all[i].score));
        EXPECT_EQ(rows, c.rows);
        if (!c.closed) {
            EXPECT_FALSE(form->IsSubmitting());
            EXPECT_TRUE(Shown("submiterror"));
            EXPECT_FALSE(TextOf("submiterror").empty());
            EXPECT_FALSE(Shown("submitconnect"));
            for (const char* editing : {"nameedit", "accountedit", "passedit", "submittoserver"})
                EXPECT_FALSE(Shown(editing)) << editing << ": the message stands in place of the form";
            EXPECT_TRUE(Shown("cancel")) << "nothing is on its way";
            ASSERT_TRUE(Shown("submiterrorok"));
            ClickOn(dialog_, "submiterrorok");
            EXPECT_FALSE(Shown("submiterror"));
            EXPECT_TRUE(Shown("nameedit"));
            Key(TS50::kKeyEscape);
            Settle();
            EXPECT_FALSE(IsOpen(dialog_));
        }
        ASSERT_TRUE(Run("result = nil"));
    }
}

// The form is filled from what the player left: the last anonymous name and the remembered account reach the
// edits and the Lua globals exactly as they are; a password never does. The medals form has no score to show.
TEST_F(ServerSubmitTest, TheFormOpensOnWhatThePlayerLeft) {
    server_.AddUser("ada_online", "pw");
    const std::string odd = "O\"Br'ien \\ x]]\n";
    prefs_->SetString("_anonusername", odd.c_str(), TS50::TPrefsDB::kCurrentUser, true);
    players_->LogHighScore(420, false, false);
    ASSERT_NE(OpenForm(), nullptr);
    EXPECT_EQ(Lua("gNameEdit"), odd);
    EXPECT_EQ(TextOf("nameedit"), odd);
    EXPECT_EQ(Lua("gAccountEdit"), "");
    EXPECT_EQ(Lua("gRemember"), "false");
    EXPECT_EQ(Lua("gPassEdit"), "nil");
    EXPECT_EQ(Lua("gMedalsMode"), "false");
    EXPECT_EQ(Lua("gEligibleScore"), "420");

    // A submission under a remembered account: the next form offers the account, still without the password.
    Clear("nameedit");
    Type("accountedit", "ada_online");
    Type("passedit", "pw");
    ClickOn(dialog_, "remember");
    ClickOn(dialog_, "submittoserver");
    Settle();
    ASSERT_FALSE(IsOpen(dialog_));
    ASSERT_EQ(server_.Rows(kStoryMode).size(), 1u);
    ASSERT_TRUE(Run("gSubmitMedals = true"));
    ASSERT_NE(OpenForm(), nullptr);
    EXPECT_EQ(Lua("gAccountEdit"), "ada_online");
    EXPECT_EQ(TextOf("accountedit"), "ada_online");
    EXPECT_EQ(Lua("gRemember"), "true");
    EXPECT_EQ(TextOf("passedit"), "");
    EXPECT_EQ(Lua("gMedalsMode"), "true");
    EXPECT_EQ(Lua("gEligibleScore"), "nil");
    // SubmitToServer goes with the form.
    Key(TS50::kKeyEscape);
    Settle();
    EXPECT_FALSE(Run("SubmitToServer('a', '', '', false, false)"));
}

// An anonymous name is kept when the request fails, and the next form opens with it.
TEST_F(ServerSubmitTest, TheAnonymousNameIsKeptWhenTheRequestFails) {
    players_->LogHighScore(420, false, false);
    server_.SetNextReply("<?xml version=\"1.0\"?><hiscore><protocolError>Closed</protocolError></hiscore>");
    ASSERT_NE(OpenForm(), nullptr);
    Type("nameedit", "Ada Z");
    ClickOn(dialog_, "submittoserver");
    Settle();
    ASSERT_TRUE(IsOpen(dialog_));
    EXPECT_TRUE(Shown("submiterror"));
    Key(TS50::kKeyEscape);
    Settle();
    OpenPlayers();
    ASSERT_NE(OpenForm(), nullptr);
    EXPECT_EQ(TextOf("nameedit"), "Ada Z");
}

// A message from the server is shown as it is: markup in it is text, never a link that presses a button of the
// form.
TEST_F(ServerSubmitTest, AServerMessageIsShownLiterally) {
    players_->LogHighScore(420, false, false);
    const char* message = "<a id='cancel'>Closed</a> for <b>now</b>";
    server_.SetNextReply(
        "<?xml version=\"1.0\"?><hiscore><message>&lt;a id='cancel'&gt;Closed&lt;/a&gt; for &lt;b&gt;now&lt;/b&gt;"
        "</message></hiscore>");
    ASSERT_NE(OpenForm(), nullptr);
    Clear("nameedit");
    Type("nameedit", "Ada");
    ClickOn(dialog_, "submittoserver");
    Settle();
    ASSERT_TRUE(Shown("submiterror"));
    EXPECT_EQ(TextOf("submiterror"), TS50::TText::EscapeMarkup(message).CStr());
    ClickOn(dialog_, "submiterror");
    Settle();
    EXPECT_TRUE(IsOpen(dialog_));
}

// The high-score screen opens the form; a score sent from it comes back as the server list with its
// congratulations.
TEST_F(ServerSubmitTest, AScoreSentFromTheHighScoreScreenShowsInItsList) {
    server_.AddCategory("all", "All");
    players_->LogHighScore(420, false, false);
    TS50::TModalWindow* screen = Open("scripts/hiscores.lua");
    ASSERT_NE(screen, nullptr);
    auto* hiscore = TS50::CheckedCast<Brassmoor::THiscore>(screen->FindChild("hiscores", -1));
    ASSERT_NE(hiscore, nullptr);
    ClickOn(screen, "submit");
    ASSERT_EQ(manager_->GetModalStack().back()->FindChild("submit", -1) != nullptr, true);
    dialog_ = manager_->GetModalStack().back();
    Clear("nameedit");
    Type("nameedit", "Ada B");
    ClickOn(dialog_, "submittoserver");
    Settle();
    EXPECT_FALSE(IsOpen(dialog_));
    EXPECT_EQ(manager_->GetModalStack().back(), screen);
    EXPECT_EQ(hiscore->GetState(), Brassmoor::THiscore::kServerList);
    dialog_ = screen;
    EXPECT_TRUE(Shown("congratulations"));
    EXPECT_EQ(TextOf("name1"), "Ada B");
}

// On the GL device a failed submission, and one the service refused before sending (nothing to send), show the
// message where the edits were, not over them.
void ServerSubmitTest::ExpectTheMessageInPlaceOfTheEdits(const char* shot) {
    const auto bright = [&](const std::vector<std::uint32_t>& pixels, const char* name) {
        const TS50::TRect r = dialog_->FindChild(name, -1)->GetScreenRect();
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) count += (At(pixels, x, y) & 0xFF) > 150 ? 1 : 0;
        return count;
    };
    ASSERT_NE(OpenForm(), nullptr);
    Clear("nameedit");
    const std::vector<std::uint32_t> editing = DrawWindows();
    Type("nameedit", "Ada");
    ClickOn(dialog_, "submittoserver");
    Settle();
    ASSERT_TRUE(Shown("submiterror"));
    const std::vector<std::uint32_t> failed = DrawWindows();
    SaveShot(shot, failed);
    EXPECT_GT(bright(failed, "submiterror"), 20) << "the message";
    EXPECT_GT(bright(editing, "passlabel"), 20);
    EXPECT_EQ(bright(failed, "passlabel"), 0) << "the edits are hidden";
}

TEST_F(ServerSubmitTest, AFailureIsDrawnInPlaceOfTheEdits) {
    players_->LogHighScore(420, false, false);
    server_.SetNextReply("<?xml version=\"1.0\"?><hiscore><protocolError>Closed</protocolError></hiscore>");
    ExpectTheMessageInPlaceOfTheEdits("submit_failed.png");
}

TEST_F(ServerSubmitTest, ASubmissionRefusedBeforeSendingIsDrawnInPlaceOfTheEdits) {
    ExpectTheMessageInPlaceOfTheEdits("submit_refused.png");
    EXPECT_TRUE(server_.Requests().empty());
}

// While the score is on its way the form offers no way out and sends nothing more: Cancel is not shown, Escape and
// a second submission change nothing, and the server gains one row. A request once sent reaches the server
// whatever the form does, so a cancelled one would leave the score "not sent" and a later try would send it again.
// When the reply comes the score counts as sent and the form closes.
TEST_F(ServerSubmitTest, WhileTheScoreIsOnItsWayTheFormCanBeNeitherCancelledNorSentAgain) {
    // The request reaches the server at once; its reply is held back until the test lets it through.
    auto held = std::make_shared<bool>(true);
    const TS50::THiscoreTransport loopback = hiscore_test::LoopbackTransport(server_.Port());
    transport_ = [loopback, held](const TS50::THiscoreRequest& request) -> TS50::THiscorePoll {
        const TS50::THiscorePoll reply = loopback(request);
        return [reply, held] {
            TS50::THiscoreTransfer running;
            running.status = TS50::THiscoreTransfer::kRunning;
            return *held ? running : reply();
        };
    };
    OpenPlayers();
    players_->LogHighScore(420, false, false);
    TServerSubmit* form = OpenForm();
    ASSERT_NE(form, nullptr);
    Clear("nameedit");
    Type("nameedit", "Ada B");
    ClickOn(dialog_, "submittoserver");
    Settle();
    ASSERT_TRUE(form->IsSubmitting());
    EXPECT_TRUE(Shown("submitconnect"));
    EXPECT_FALSE(Shown("cancel"));
    Key(TS50::kKeyEscape);
    Key(TS50::kKeyEnter);
    ASSERT_TRUE(Run("SubmitToServer('Ada B', '', '', false, false)"));
    Settle();
    ASSERT_TRUE(IsOpen(dialog_));
    EXPECT_TRUE(form->IsSubmitting());
    EXPECT_EQ(server_.Rows(kStoryMode).size(), 1u);

    *held = false;
    Settle();
    EXPECT_FALSE(IsOpen(dialog_));
    EXPECT_EQ(Lua("result"), "qualified");
    EXPECT_FALSE(players_->hiscores->GetPlayerScore(0, nullptr, nullptr, nullptr)) << "nothing is left to send";
    EXPECT_EQ(server_.Rows(kStoryMode).size(), 1u);
}

// The name field has the keyboard when the form opens: what the player types at once, before any click, is the
// name, and the form offers to send it.
TEST_F(ServerSubmitTest, TheNameFieldTakesTypingAsTheFormOpens) {
    players_->LogHighScore(420, false, false);
    ASSERT_NE(OpenForm(), nullptr);
    ASSERT_EQ(TextOf("nameedit"), "");
    for (const char c : std::string("Ada B")) Key(static_cast<unsigned char>(c));
    EXPECT_EQ(TextOf("nameedit"), "Ada B");
    EXPECT_EQ(TextOf("accountedit"), "");
    EXPECT_TRUE(Shown("submittoserver"));
}

}  // namespace
}  // namespace game_test
