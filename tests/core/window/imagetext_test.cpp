/*
 * Checks how images and texts in windows get their size, names, flags and font, and how a link in
 * a text presses a button. Some tests call the classes directly; others run a Lua dialog
 * description and look the finished widgets up by name in the top modal dialog. In the link tests
 * a click on the text only queues a press, so ProcessMessages has to run before the dialog's
 * messages or the log tell anything. What a dialog refuses or cannot find is read from the log.
 */
#include <gtest/gtest.h>

#include "core/text/textgraphic.h"
#include "core/window/image.h"
#include "core/window/text.h"
#include "tests/core/window/widgettestsupport.h"

namespace window_test {
namespace {

using TS50::testing::StubTexture;
using ImageTest = WidgetTest;

TEST_F(ImageTest, TheWindowTakesTheScaledSizeOfItsTexture) {
    const struct {
        std::uint32_t w, h;
        float scale;
        bool rotate;
        int width, height;
    } cases[] = {{100, 50, 1.5f, false, 150, 75}, {100, 50, 1.5f, true, 75, 150}, {101, 51, 0.5f, false, 51, 26}};
    for (const auto& c : cases) {
        TImage image(true);
        image.SetRotate(c.rotate);
        image.SetImage(std::make_shared<StubTexture>(c.w, c.h), c.scale);
        EXPECT_EQ(image.GetWidth(), c.width) << c.w << " x " << c.h << " at " << c.scale;
        EXPECT_EQ(image.GetHeight(), c.height) << c.w << " x " << c.h << " at " << c.scale;
        EXPECT_TRUE(image.HasFlag(kWindowOpaque));
    }
}

// The factor is neither the smaller nor the larger of the two ratios: 2048 x 768 has 0.5 and 1 and
// gives 0.5, while 1024 x 384 has 1 and 2 and gives 2. A side of zero yields no ratio: 0 x 384
// takes 768 / 384 = 2 from its height, and 1024 x 0 stays at 1.
TEST(ImageOptions, AutoScaleFitsTheScreen) {
    const struct {
        std::uint32_t w, h;
        float scale;
    } cases[] = {{800, 600, 1.28f}, {2048, 768, 0.5f}, {1024, 384, 2.0f}, {0, 384, 2.0f}, {1024, 0, 1.0f}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(TImage::AutoScale(c.w, c.h, 1024, 768), c.scale) << c.w << "x" << c.h;
}

// Options follow a question mark, alpha before mipmap, and each ends in a comma, the last one too.
// The names are compared as whole strings, so a change in order or punctuation shows here.
TEST(ImageOptions, TextureNamesCarryTheStyleOptions) {
    EXPECT_EQ(TImage::TextureName("bg.png", true, false), TString("bg.png?alpha,"));
    EXPECT_EQ(TImage::TextureName("bg.png", true, true), TString("bg.png?alpha,mipmap,"));
    EXPECT_EQ(TImage::TextureName("bg.png", false, true), TString("bg.png?mipmap,"));
}

TEST_F(ImageTest, BitmapStylesSetFlipsAndOpacity) {
    Run("PushModal('images') MakeDialog{ Bitmap{ name = 'flipped', hflip = true, vflip = true, w = 10, h = 10 },"
        "  Bitmap{ name = 'see-through', alpha = true, w = 10, h = 10 } }");
    auto* flipped = CheckedCast<TImage>(manager_->GetTopModal()->FindChild("flipped", -1));
    auto* clear = CheckedCast<TImage>(manager_->GetTopModal()->FindChild("see-through", -1));
    ASSERT_NE(flipped, nullptr);
    ASSERT_NE(clear, nullptr);
    // Compared as a whole value, so an additional flag fails this as much as a missing one.
    EXPECT_EQ(flipped->GetDrawFlags(), 0x13);
    EXPECT_EQ(flipped->GetWidth(), 10) << "without a texture the style's size stays";
    EXPECT_TRUE(flipped->HasFlag(kWindowOpaque));
    EXPECT_FALSE(clear->HasFlag(kWindowOpaque));
}

TEST(TextLabels, NumbersAndMarkedLabelsAreNotLookedUp) {
    EXPECT_EQ(TText::TranslateLabel("#42"), TString("42"));
    EXPECT_EQ(TText::TranslateLabel("3.5"), TString("3.5"));
}

using TextStyleTest = WidgetTest;

// A style's font size is held to the range the markup's "size" is held to; zero, and what is no size, give 12.
TEST_F(TextStyleTest, FontSizesFromAStyleAreHeldToTheMarkupRange) {
    // The sizes are picked for the conversion to a whole number: 1e300 fits no int and 0/0 is NaN
    // in Lua, so both must be caught before the cast, which C++ leaves undefined for them. 20.7 is
    // cut to 20, not rounded to 21.
    Write("assets/scripts/sizes.lua",
          "MakeDialog{ Text{ name = 'huge', label = 'a', font = { '__DEFAULT', 1e300 }, x = 0, y = 0, w = 80, h = 20 },"
          "  Text{ name = 'nan', label = 'a', font = { '__DEFAULT', 0/0 }, x = 0, y = 30, w = 80, h = 20 },"
          "  Text{ name = 'negative', label = 'a', font = { '__DEFAULT', -1e300 }, x = 0, y = 60, w = 80, h = 20 },"
          "  Text{ name = 'plain', label = 'a', font = { '__DEFAULT', 20.7 }, x = 0, y = 90, w = 80, h = 20 } }");
    InitFileSystem();
    Run("PushModal('sizes') ReadFile('scripts/sizes.lua')");
    const struct {
        const char* name;
        int size;
    } cases[] = {{"huge", TS50::kMaxFontSize}, {"nan", 12}, {"negative", 12}, {"plain", 20}};
    // An ASSERT that fails ends the whole test, not just this round, so the cases after it do not
    // run; the trace names the case that stopped it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* text = CheckedCast<TText>(manager_->GetTopModal()->FindChild(c.name, -1));
        ASSERT_NE(text, nullptr);
        ASSERT_NE(text->GetGraphic(), nullptr);
        EXPECT_EQ(text->GetGraphic()->GetFontSize(), c.size);
        ASSERT_EQ(text->GetGraphic()->GetLineCount(), 1);
        EXPECT_EQ(text->GetGraphic()->GetLines()[0]->height, c.size);
    }
}

class LinkTest : public WidgetTest {
protected:
    // Puts a text with a single link into the dialog. The id stands between single quotes in the
    // markup, so it must not contain one itself.
    TText* AddLink(TWindow* dialog, const char* id) {
        auto* text = new TText();
        text->SetName("links");
        text->SetPosition(10, 100);
        dialog->AddChild(text, true);
        text->CreateGraphic(TString::Format("<a id='%s'>press here</a>", id), 300, 40, 0, "__DEFAULT", 20,
                            TColor(1, 1, 1, 1));
        return text;
    }
    // A press and release on the start of the link, in the text's coordinates.
    static void ClickLink(TText* text) {
        // Calls the text's handlers directly, past the window manager, so the click arrives even
        // when another modal dialog lies on top. The point counts from the text's own corner;
        // where the dialog or the text stands does not matter.
        text->OnMouseDown(TWindowPoint{10, 10});
        text->OnMouseUp(TWindowPoint{10, 10});
    }
};

TEST_F(LinkTest, ALinkPressesTheButtonOfItsName) {
    AddButton(dialog_, "go", TButton::kPush, 10, 10);
    TText* text = AddLink(dialog_, "go");
    // Makes sure that the click point lies on the link; otherwise a missing press below could just
    // as well mean a missed click.
    ASSERT_EQ(text->GetGraphic()->GetLinkAt(TTextPoint{10, 10}), TString("go"));
    ClickLink(text);
    manager_->ProcessMessages();
    EXPECT_EQ(dialog_->messages, std::vector<std::string>{"3 go"});
}

// The dialogs stacked on a dialog are its children in the window tree; a link still presses only its own
// dialog's buttons.
TEST_F(LinkTest, ALinkNeverPressesAButtonOfAnotherDialog) {
    // The link's id matches no button in its own dialog, only the one added to the upper dialog
    // below. A search by name that went down through all child windows would find that button and
    // press it.
    TText* text = AddLink(dialog_, "upper");
    auto* upper = new RecordingDialog();
    upper->SetName("upper dialog");
    upper->SetSize(100, 100);
    manager_->PushModal(upper);
    AddButton(upper, "upper", TButton::kPush, 0, 0);
    ClickLink(text);
    manager_->ProcessMessages();
    EXPECT_TRUE(upper->messages.empty());
    EXPECT_EQ(CountInLog("Command window upper not found"), 1);
}

// A link to "http=<address>" presses the button of that name, whose press message the dialog answers by opening
// the address: web addresses only.
TEST_F(LinkTest, OnlyWebAddressesOpenFromALink) {
    // A plain modal window and not the recording dialog, as the window's own answer to the press
    // message is what is tested here.
    auto* dialog = new TModalWindow();
    dialog->SetSize(400, 300);
    manager_->PushModal(dialog);
    for (const char* id : {"http=mailto:someone@example.com", "http=file:///etc/passwd", "http=https://example.com/"}) {
        AddButton(dialog, id, TButton::kPush, 0, 0);
        TText* text = AddLink(dialog, id);
        ClickLink(text);
        manager_->ProcessMessages();
    }
    EXPECT_EQ(CountInLog("Link refused 'mailto:someone@example.com'"), 1);
    EXPECT_EQ(CountInLog("Link refused 'file:///etc/passwd'"), 1);
    // Counts refusals of whatever address: a total of two, both accounted for above, means the
    // https link was not refused.
    EXPECT_EQ(CountInLog("Link refused"), 2);
}

}  // namespace
}  // namespace window_test
