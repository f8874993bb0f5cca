#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/image/imagecodec.h"
#include "core/image/imagestream.h"
#include "core/system/engineevent.h"
#include "game/app/windowtypes.h"
#include "game/screens/customtextedit.h"
#include "game/screens/rolloverwindow.h"
#include "tests/support/testpaths.h"
#include "tests/support/windowdrawtest.h"

namespace Brassmoor {
namespace textwidgets_test {

using namespace TS50;

constexpr int kWidgetsWidth = 240, kWidgetsHeight = 120;
// The enable window: a white "OK" label, and a tool-tip text below the rollover area.
const TRect kOkRect(150, 70, 210, 100);

// The game's rollover area and text edit, made by a dialog script through their window types, over a screen of
// 240 x 120 on the GL device.
class TextWidgetsTest : public TS50::testing::WindowDrawTest {
protected:
    TextWidgetsTest() : WindowDrawTest(kWidgetsWidth, kWidgetsHeight) {}
    void SetUp() override {
        WindowDrawTest::SetUp();
        RegisterWindowTypes(*manager_, GameWindowTypes());
    }

    void Run(const std::string& code) { manager_->RunScriptWithWindow(dialog_, code.c_str()); }
    // An edit with an OK text that it enables, focused, with the given extra style.
    TCustomTextEdit* OpenEdit(const std::string& style) {
        Run("Text{ name = 'ok', label = '#OK', x = 150, y = 70, w = 60, h = 30, font = { '__DEFAULT', 24, "
            "Color(255, 255, 255) } }()"
            "TextEdit{ name = 'edit', x = 10, y = 10, w = 200, h = 24, length = 8, enablewindow = 'ok', "
            "font = { '__DEFAULT', 20, Color(255, 255, 255) }" +
            style + " }()");
        auto* edit = CheckedCast<TCustomTextEdit>(dialog_->FindChild("edit", -1));
        if (edit) manager_->SetFocus(edit);
        return edit;
    }
    void Event(int kind, int x, int y, int code = 0, std::uint32_t modifiers = 0) {
        TEngineEvent e;
        e.kind = kind;
        e.x = x;
        e.y = y;
        e.code = code;
        e.modifiers = modifiers;
        manager_->HandleEvent(e);
        manager_->ProcessMessages();
    }
    // Steps are characters, except: '<' Left, '~' Delete, '\b' Backspace, '@' a click on the edit.
    void Steps(const char* steps) {
        for (const char* p = steps; *p; ++p) {
            switch (*p) {
                case '<':
                    Event(kEventKeyDown, 0, 0, kKeyLeft);
                    break;
                case '~':
                    Event(kEventKeyDown, 0, 0, kKeyDelete);
                    break;
                case '@':
                    Event(kEventMouseMove, 20, 20);
                    Event(kEventLeftButtonDown, 20, 20);
                    Event(kEventLeftButtonUp, 20, 20);
                    break;
                default:
                    Event(kEventCharacter, 0, 0, static_cast<unsigned char>(*p));
                    break;
            }
        }
    }
    bool OkShown() {
        TWindow* ok = dialog_->FindChild("ok", -1);
        return ok && ok->HasFlag(kWindowVisible) && ok->HasFlag(kWindowEnabled);
    }
    int BrightPixels(const TRect& r) const {
        return Count(r, [](std::uint32_t p) { return ((p >> 16) & 0xFF) > 128 && ((p >> 8) & 0xFF) > 128; });
    }
    // Saved beside the test programs for a person to look at.
    void SaveShot(const std::string& name) {
        std::vector<std::uint32_t> opaque = pixels_;
        for (std::uint32_t& p : opaque) p |= 0xFF000000u;
        TMemoryImageSink sink;
        ASSERT_TRUE(EncodePng(sink, "shot.png", kWidgetsWidth, kWidgetsHeight, kWidgetsWidth * 4,
                              reinterpret_cast<const std::uint8_t*>(opaque.data())));
        const std::string folder = BRASSMOOR_TEST_SHOTS;
        std::filesystem::create_directories(folder);
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(sink.Bytes().data()),
                  static_cast<std::streamsize>(sink.Bytes().size()));
        EXPECT_TRUE(out.good()) << folder << "/" << name;
    }
};

// The enable window follows the text the edit holds after each edit, whichever key made it: a rule that guesses
// the length before the edit leaves OK enabled on an empty field after a Delete, or counts one character twice.
TEST_F(TextWidgetsTest, TheEnableWindowFollowsTheTextAfterEveryEdit) {
    struct Case {
        const char* what;
        const char* style;
        const char* steps;
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"a typed character enables OK", "", "a", "a", true},
        {"backspace over the last character disables it", "", "ab\b\b", "", false},
        {"backspace that leaves a character keeps it", "", "ab\b", "a", true},
        {"backspace on an empty field keeps it off", "", "\b", "", false},
        {"delete of the last character disables it", "", "a<~", "", false},
        {"a refused character changes nothing", ", ignore = 'x'", "x", "", false},
        {"a character past the limit keeps it on", ", length = 1", "ab", "a", true},
        {"the first key replaces the initial text", ", label = 'Name', clearinitial = true", "z", "z", true},
        {"a first backspace only clears the initial text", ", label = 'Name', clearinitial = true", "\b", "", false},
        {"a first left arrow only clears the initial text", ", label = 'Name', clearinitial = true", "<ab", "ab", true},
        {"a first click clears the initial text without typing", ", label = 'Name', clearinitial = true", "@", "",
         false},
        {"without clearinitial the initial text stays", ", label = 'Name'", "s", "Names", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TCustomTextEdit* edit = OpenEdit(c.style);
        ASSERT_NE(edit, nullptr);
        dialog_->FindChild("ok", -1)->SetVisible(false);
        Steps(c.steps);
        EXPECT_EQ(edit->GetText(), TString(c.text));
        EXPECT_GE(edit->GetCaret(), 0);
        EXPECT_LE(edit->GetCaret(), edit->GetText().Length());
        EXPECT_EQ(OkShown(), c.ok);
        manager_->SetFocus(nullptr);
        dialog_->DeleteChildren();
        manager_->ProcessMessages();
    }
}

// On the GL device the OK text appears with the first typed character and goes with the last one deleted.
TEST_F(TextWidgetsTest, TheOkTextIsDrawnOnlyWhileTheEditHoldsText) {
    TCustomTextEdit* edit = OpenEdit(", label = 'Name', clearinitial = true");
    ASSERT_NE(edit, nullptr);
    dialog_->FindChild("ok", -1)->SetVisible(false);
    Draw();
    EXPECT_EQ(BrightPixels(kOkRect), 0);
    Steps("Ada");
    Draw();
    SaveShot("textedit_typed.png");
    EXPECT_GT(BrightPixels(kOkRect), 20) << "OK drawn once the field holds text";
    EXPECT_GT(BrightPixels(TRect(10, 10, 60, 34)), 10) << "the typed name drawn";
    Steps("\b\b\b");
    Draw();
    EXPECT_EQ(BrightPixels(kOkRect), 0);
}

// The target of a rollover shows while the pointer is over the area, with the area's text, and goes with the
// first move outside it, the pointer still captured; an unknown target or none changes nothing.
TEST_F(TextWidgetsTest, ARolloverShowsItsTargetWhileHovered) {
    Run("Text{ name = 'tip', label = '#none', x = 10, y = 70, w = 200, h = 30, font = { '__DEFAULT', 24, "
        "Color(255, 255, 255) } }()"
        "RolloverWindow{ name = 'area', x = 10, y = 10, w = 80, h = 40, activate = 'tip', text = '#Tip' }()"
        "RolloverWindow{ name = 'lost', x = 120, y = 10, w = 80, h = 40, activate = 'nowhere' }()");
    TWindow* tip = dialog_->FindChild("tip", -1);
    auto* area = CheckedCast<TRolloverWindow>(dialog_->FindChild("area", -1));
    ASSERT_NE(tip, nullptr);
    ASSERT_NE(area, nullptr);
    tip->SetVisible(false);
    Draw();
    EXPECT_EQ(BrightPixels(TRect(10, 70, 80, 100)), 0);

    struct Step {
        int x, y;
        bool hovering, shown;
    };
    const Step steps[] = {{5, 5, false, false},    {30, 30, true, true},    {60, 40, true, true},
                          {100, 30, false, false}, {150, 30, false, false}, {20, 20, true, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        Event(kEventMouseMove, s.x, s.y);
        EXPECT_EQ(area->IsHovering(), s.hovering);
        EXPECT_EQ(tip->HasFlag(kWindowVisible), s.shown);
    }
    EXPECT_EQ(CheckedCast<TText>(tip)->GetText(), TString("Tip"));
    Draw();
    SaveShot("rollover_hovered.png");
    EXPECT_GT(BrightPixels(TRect(10, 70, 80, 100)), 20) << "the tip's text drawn";

    // An area hidden while hovered loses the mouse and hides its target; a dialog that goes while one is hovered
    // takes it along.
    area->SetVisible(false);
    EXPECT_FALSE(area->IsHovering());
    EXPECT_FALSE(tip->HasFlag(kWindowVisible));
    Draw();
    EXPECT_EQ(BrightPixels(TRect(10, 70, 80, 100)), 0);
    area->SetVisible(true);
    Event(kEventMouseMove, 20, 20);
    ASSERT_TRUE(area->IsHovering());
    dialog_->DeleteChildren();
    manager_->ProcessMessages();
    Event(kEventMouseMove, 30, 30);
}

}  // namespace textwidgets_test
}  // namespace Brassmoor
