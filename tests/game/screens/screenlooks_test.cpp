#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/text/stringtable.h"
#include "core/text/textgraphic.h"
#include "core/window/button.h"
#include "core/window/text.h"
#include "game/screens/hiscore.h"
#include "tests/game/screens/screentest.h"
#include "tests/support/rgbnear.h"

namespace game_test {
namespace {

using TS50::testing::RgbNear;

// The colours tools/samplepictures.py draws the panels and fields in.
constexpr std::uint32_t kPanel = 0xFF221F2Au, kPanelRule = 0xFF805E26u;
constexpr std::uint32_t kField = 0xFF18161Eu, kFieldEdge = 0xFF3C2814u;

// The dialogs of the sample assets as a player meets them, drawn on the GL device.
class ScreenLooksTest : public OnlineScreenTest {
protected:
    void SetUp() override {
        OnlineScreenTest::SetUp();
        std::filesystem::copy_file(std::filesystem::path(BRASSMOOR_ASSETS) / "strings.xml",
                                   std::filesystem::path(root_) / "assets/strings.xml");
        Mount();
        ASSERT_TRUE(strings_.Load("strings.xml"));
    }
    // Every button of the dialog that is shown and has a label with text.
    static void LabelledButtons(TS50::TWindow* window, std::vector<TS50::TButton*>& out) {
        if (!window->HasFlag(TS50::kWindowVisible)) return;
        if (auto* button = TS50::CheckedCast<TS50::TButton>(window)) {
            if (!button->GetLabel().IsEmpty()) out.push_back(button);
            return;
        }
        for (auto it = window->GetChildren().Begin(); it != window->GetChildren().End(); ++it)
            LabelledButtons(*it, out);
    }
    // The bounding box of the label-coloured (cream) pixels within r; empty when there are none.
    TS50::TRect LitBox(const std::vector<std::uint32_t>& pixels, const TS50::TRect& r) const {
        TS50::TRect box(r.right, r.bottom, r.left, r.top);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x) {
                if ((At(pixels, x, y) & 0xFF) <= 140) continue;
                box.left = std::min(box.left, x);
                box.top = std::min(box.top, y);
                box.right = std::max(box.right, x + 1);
                box.bottom = std::max(box.bottom, y + 1);
            }
        return box;
    }
    // Escape closes the dialog; a frame of the window manager's own ends the frame it cut short.
    void Close() {
        Key(TS50::kKeyEscape);
        Step(20);
        manager_->DestroyPendingWindows();
        manager_->Draw();
    }
    void Settle() {
        for (int i = 0; i < 5; ++i) Step(20);
    }
    // The labels in the game's own words: without the game's platform the texts keep the string table's labels
    // ("EXTRAS_CHESS"), which the game shows translated.
    void Translate(std::vector<TS50::TButton*>& buttons) {
        for (TS50::TButton* button : buttons) {
            const TS50::TString label = button->GetLabel();
            if (label.FindChar('_') != TS50::TString::kNotFound) button->SetLabel(strings_.GetString(label));
        }
    }

    TS50::TStringTable strings_;
};

// Every label of every shown button is laid out inside its button, where the clip would otherwise cut it, and the
// pixels drawn for it are its text: long labels ("Chess pieces", "This computer", "Remember my account") and the
// longest name the new-player field takes (sixteen W) included.
TEST_F(ScreenLooksTest, EveryLabelLiesInsideItsButton) {
    struct Case {
        const char* layout;
        std::function<void(TS50::TModalWindow*)> setUp;
    };
    const Case cases[] = {
        {"scripts/extras.lua", nullptr},
        {"scripts/hiscores.lua",
         [&](TS50::TModalWindow* dialog) {
             // After a failed request both "Everywhere" and "This computer" are offered.
             server_.SetNextReply("<?xml version=\"1.0\"?><hiscore><protocolError>Down</protocolError></hiscore>");
             ClickOn(dialog, "view");
             Settle();
         }},
        {"scripts/submit.lua", nullptr},
        {"scripts/chooseplayer.lua", nullptr},
        {"scripts/options.lua", nullptr},
        {"scripts/newplayer.lua", nullptr},
        {"scripts/deleteplayer.lua", nullptr},
        {"scripts/quitdialog.lua", nullptr},
    };
    players_->LogHighScore(420, false, false);
    players_->CreateNewUser("WWWWWWWWWWWWWWWW");
    players_->CreateNewUser("Wilhelmina Wood");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        TS50::TModalWindow* dialog = Open(c.layout);
        ASSERT_NE(dialog, nullptr);
        if (c.setUp) c.setUp(dialog);
        std::vector<TS50::TButton*> buttons;
        LabelledButtons(dialog, buttons);
        EXPECT_GE(buttons.size(), 2u);
        Translate(buttons);
        const std::vector<std::uint32_t> pixels = DrawWindows();
        for (TS50::TButton* button : buttons) {
            SCOPED_TRACE(button->GetName().CStr() + std::string(": ") + button->GetLabel().CStr());
            auto* label = TS50::CheckedCast<TS50::TText>(button->FindChild("label", 1));
            ASSERT_NE(label, nullptr);
            const TS50::TRect area = label->GetScreenRect();
            const TS50::TRect laid = label->GetTextBounds();
            EXPECT_TRUE(laid.left >= 0 && laid.top >= 0 && laid.right <= label->GetWidth() &&
                        laid.bottom <= label->GetHeight())
                << "laid out at (" << laid.left << ", " << laid.top << ")-(" << laid.right << ", " << laid.bottom
                << ") in " << label->GetWidth() << " x " << label->GetHeight();
            EXPECT_EQ(label->GetGraphic()->GetLines().size(), 1u) << "one line, as the button's picture is high";
            // The text's pixels are where it is laid out, all of it, and clear of the frame of the button's picture.
            const TS50::TRect lit = LitBox(pixels, area);
            ASSERT_LT(lit.left, lit.right) << "no text drawn";
            EXPECT_TRUE(lit.left >= area.left + laid.left - 2 && lit.right <= area.left + laid.right + 2 &&
                        lit.top >= area.top + laid.top - 2 && lit.bottom <= area.top + laid.bottom + 2)
                << "drawn at (" << lit.left - area.left << ", " << lit.top - area.top << ")-(" << lit.right - area.left
                << ", " << lit.bottom - area.top << ")";
            EXPECT_GE(lit.right - lit.left, (laid.right - laid.left) * 3 / 4) << "the whole text is drawn";
            const TS50::TRect face = button->GetScreenRect();
            EXPECT_TRUE(lit.left >= face.left + 2 && lit.top >= face.top + 2 && lit.right <= face.right - 2 &&
                        lit.bottom <= face.bottom - 2)
                << "on the frame of the button (" << face.left << ", " << face.top << ")-(" << face.right << ", "
                << face.bottom << ")";
        }
        if (std::string(c.layout) == "scripts/chooseplayer.lua") SaveShot("chooseplayer-long-names.png", pixels);
        Close();
    }
}

// A dialog's panel and the score submission's fields are drawn at their own sizes: their frame shows along all four
// edges of their rectangles, their fill inside and what lies beneath outside. A picture scaled to the screen shows
// only its magnified corner, clipped, and the fields then spread over the rest of the form.
TEST_F(ScreenLooksTest, PanelsAndFieldsAreDrawnAtTheirOwnSizes) {
    struct Case {
        const char* layout;
        const char* window;
        std::uint32_t edge, inside, outside;
    };
    const Case cases[] = {
        {"scripts/extras.lua", "extras", kPanelRule, kPanel, screen_.background},
        {"scripts/hiscores.lua", "hiscores", kPanelRule, kPanel, screen_.background},
        {"scripts/submit.lua", "submit", kPanelRule, kPanel, screen_.background},
        {"scripts/submit.lua", "namefield", kFieldEdge, kField, kPanel},
        {"scripts/submit.lua", "accountfield", kFieldEdge, kField, kPanel},
        {"scripts/submit.lua", "passfield", kFieldEdge, kField, kPanel},
        {"scripts/chooseplayer.lua", "chooser", kPanelRule, kPanel, screen_.background},
        {"scripts/options.lua", "options", kPanelRule, kPanel, screen_.background},
        {"scripts/newplayer.lua", "newplayer", kPanelRule, kPanel, screen_.background},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " " + c.window);
        TS50::TModalWindow* dialog = Open(c.layout);
        ASSERT_NE(dialog, nullptr);
        const std::vector<std::uint32_t> pixels = DrawWindows();
        const TS50::TRect r = dialog->FindChild(c.window, -1)->GetScreenRect();
        ASSERT_TRUE(r.left >= 3 && r.top >= 3 && r.right + 3 <= screen_.width && r.bottom + 3 <= screen_.height)
            << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ") is not on the screen";
        const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
        const struct {
            const char* side;
            int x, y, dx, dy;  // the edge's middle pixel and the way inward
        } sides[] = {{"left", r.left, midY, 1, 0},
                     {"right", r.right - 1, midY, -1, 0},
                     {"top", midX, r.top, 0, 1},
                     {"bottom", midX, r.bottom - 1, 0, -1}};
        for (const auto& s : sides) {
            SCOPED_TRACE(s.side);
            EXPECT_TRUE(RgbNear(At(pixels, s.x, s.y), c.edge, 6)) << "the edge";
            EXPECT_TRUE(RgbNear(At(pixels, s.x + 4 * s.dx, s.y + 4 * s.dy), c.inside, 6)) << "inside";
            EXPECT_TRUE(RgbNear(At(pixels, s.x - 2 * s.dx, s.y - 2 * s.dy), c.outside, 6)) << "outside";
        }
        if (std::string(c.window) == "submit") SaveShot("submit-form.png", pixels);
        Close();
    }
}

// In the player choice the chosen player's radio button holds a lit mark in its middle and the others are hollow.
TEST_F(ScreenLooksTest, TheChosenPlayersRadioButtonIsTheMarkedOne) {
    players_->CreateNewUser("Bert");
    players_->CreateNewUser("Cy");
    TS50::TModalWindow* dialog = Open("scripts/chooseplayer.lua");
    ASSERT_NE(dialog, nullptr);
    for (int chosen : {2, 0}) {
        SCOPED_TRACE(chosen);
        // The player's own click chooses.
        if (chosen == 0) ClickOn(dialog, "button0");
        const std::vector<std::uint32_t> pixels = DrawWindows();
        for (int i = 0; i < 3; ++i) {
            const TS50::TRect r = dialog->FindChild(("button" + std::to_string(i)).c_str(), -1)->GetScreenRect();
            // The round mark's middle: the picture is 24 pixels high, its circle centred in the first 24 columns.
            const std::uint32_t middle = At(pixels, r.left + 12, r.top + 12);
            const int brightness = static_cast<int>(((middle >> 16) & 0xFF) + ((middle >> 8) & 0xFF) + (middle & 0xFF));
            if (i == chosen) {
                EXPECT_GT(brightness, 500) << "button" << i << " is chosen";
            } else {
                EXPECT_LT(brightness, 200) << "button" << i << " is not chosen";
            }
        }
    }
}

// In the options a ticked switch's box holds a lit tick in its dark hollow and an unticked one is hollow, as the
// radio buttons' chosen one holds its dot: a filled box read as the ticked one.
TEST_F(ScreenLooksTest, ATickedSwitchHoldsALitTickAndAnUntickedOneIsHollow) {
    TS50::TModalWindow* dialog = Open("scripts/options.lua");
    ASSERT_NE(dialog, nullptr);
    auto* mute = TS50::CheckedCast<TS50::TButton>(dialog->FindChild("mutebox", -1));
    ASSERT_NE(mute, nullptr);
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "ticked" : "unticked");
        if (mute->GetToggleState() != ticked) ClickOn(dialog, "mutebox");
        ASSERT_EQ(mute->GetToggleState(), ticked);
        const std::vector<std::uint32_t> pixels = DrawWindows();
        // The hollow of the box: the picture's 24 x 24 square less its brass frame.
        const TS50::TRect r = mute->GetScreenRect();
        int lit = 0, dark = 0;
        for (int y = r.top + 6; y < r.top + 18; ++y)
            for (int x = r.left + 6; x < r.left + 18; ++x) {
                const std::uint32_t p = At(pixels, x, y);
                const int brightness = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
                if (brightness > 500) ++lit;
                if (brightness < 150) ++dark;
            }
        EXPECT_GT(dark, 60) << "a dark hollow";
        if (ticked) {
            EXPECT_GT(lit, 12) << "the tick";
        } else {
            EXPECT_EQ(lit, 0);
        }
    }
}

// The longest name the new-player field takes, sixteen W typed as the dialog opens, lies on one line inside the
// field's picture: an edit does not scroll, and a name wider than the field wraps onto a line the field hides.
TEST_F(ScreenLooksTest, TheLongestNameLiesWholeInTheNewPlayerField) {
    TS50::TModalWindow* dialog = Open("scripts/newplayer.lua");
    ASSERT_NE(dialog, nullptr);
    for (int i = 0; i < 16; ++i) Key('W');
    auto* edit = TS50::CheckedCast<TS50::TText>(dialog->FindChild("playername", -1));
    ASSERT_NE(edit, nullptr);
    ASSERT_EQ(std::string(edit->GetText().CStr()), "WWWWWWWWWWWWWWWW");
    const std::vector<std::uint32_t> pixels = DrawWindows();
    EXPECT_EQ(edit->GetGraphic()->GetLines().size(), 1u) << "one line";
    const TS50::TRect laid = edit->GetTextBounds();
    EXPECT_LE(laid.right, edit->GetWidth()) << "laid out to " << laid.right << " in " << edit->GetWidth();
    const TS50::TRect field = dialog->FindChild("field", -1)->GetScreenRect();
    const TS50::TRect lit = LitBox(pixels, field);
    ASSERT_LT(lit.left, lit.right) << "no name drawn";
    EXPECT_LE(lit.right, field.right - 2) << "inside the field's frame";
    EXPECT_GE(lit.bottom - lit.top, 10) << "whole letters, not the ends of two lines";
}

// The notice that progress cannot be saved, in either wording, shows its words whole inside their place, on no
// more lines than the place holds.
TEST_F(ScreenLooksTest, TheSaveNoticesWordsLieWholeInsideIt) {
    for (const char* words : {"SAVE_DISKFULL", "SAVE_NOWRITE"}) {
        SCOPED_TRACE(words);
        ASSERT_TRUE(Run(std::string("gSaveFailure = '") + words + "'"));
        TS50::TModalWindow* dialog = Open("scripts/savenotice.lua");
        ASSERT_NE(dialog, nullptr);
        ASSERT_NE(dialog->FindChild("ok", -1), nullptr);
        auto* text = TS50::CheckedCast<TS50::TText>(dialog->FindChild("words", -1));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::string(text->GetText().CStr()), words) << "the label the game shows translated";
        text->SetText(strings_.GetString(words));
        DrawWindows();
        const TS50::TRect laid = text->GetTextBounds();
        EXPECT_TRUE(laid.left >= 0 && laid.top >= 0 && laid.right <= text->GetWidth() &&
                    laid.bottom <= text->GetHeight())
            << "laid out at (" << laid.left << ", " << laid.top << ")-(" << laid.right << ", " << laid.bottom << ") in "
            << text->GetWidth() << " x " << text->GetHeight();
        EXPECT_LE(text->GetGraphic()->GetLines().size(), 2u);
        Close();
    }
}

}  // namespace
}  // namespace game_test
