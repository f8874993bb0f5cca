#include "core/window/slider.h"

#include <gtest/gtest.h>

#include "core/window/image.h"
#include "tests/core/window/widgettestsupport.h"

namespace window_test {
namespace {

using TS50::testing::StubTexture;

class SliderTest : public WidgetTest {
protected:
    // A horizontal slider at (10, 10) in the dialog, 200 long, with a thumb of the given length.
    TSlider* AddSlider(int thumbLength, float value = 0.0f) {
        auto* slider = new TSlider();
        slider->SetName("volume");
        slider->SetPosition(10, 10);
        slider->SetSize(200, 20);
        dialog_->AddChild(slider, true);
        slider->SetHorizontal(true);
        slider->SetThumbImages(std::make_shared<StubTexture>(thumbLength, 20),
                               std::make_shared<StubTexture>(thumbLength, 20));
        slider->SetValue(value, true);
        return slider;
    }
    int Count(const std::string& message) const {
        int count = 0;
        for (const std::string& m : dialog_->messages) count += m == message ? 1 : 0;
        return count;
    }
};

TEST_F(SliderTest, ValuesAreClampedAndEveryLoudChangeIsSent) {
    TSlider* slider = AddSlider(20);
    const struct { float set, stored; } cases[] = {{-0.5f, 0.0f}, {2.0f, 1.0f}, {0.25f, 0.25f}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        slider->SetValue(c.set, false);
        EXPECT_FLOAT_EQ(slider->GetValue(), c.stored) << c.set;
    }
    EXPECT_EQ(Count("9 volume"), 4);
    slider->SetValue(0.5f, true);
    EXPECT_EQ(Count("9 volume"), 4) << "a quiet change sends nothing";
}

// A drag of the thumb (20 of the 200 pixels, so 180 of travel) from a grab point 5 pixels into it. Screen x of
// the slider's left edge: 110.
TEST_F(SliderTest, DraggingTheThumbSetsTheValue) {
    TSlider* slider = AddSlider(20);
    Mouse(kEventMouseMove, 115, 115);
    Mouse(kEventLeftButtonDown, 115, 115);
    const struct {
        int x;
        float value;
    } moves[] = {{205, 0.5f}, {295, 1.0f}, {400, 1.0f}, {151, 0.2f}, {50, 0.0f}};
    for (const auto& m : moves) {
        Mouse(kEventMouseMove, m.x, 115);
        EXPECT_NEAR(slider->GetValue(), m.value, 1e-6) << m.x;
    }
    Mouse(kEventMouseMove, 205, 115);
    Mouse(kEventLeftButtonUp, 205, 115);
    EXPECT_EQ(slider->GetThumb()->GetRect().left, 90);
    EXPECT_EQ(Count("9 volume"), 6);
    EXPECT_EQ(Count("10 volume"), 1);
    Mouse(kEventMouseMove, 250, 115);
    EXPECT_NEAR(slider->GetValue(), 0.5f, 1e-6) << "no drag after the release";
}

TEST_F(SliderTest, AClickBesideTheThumbAsksForAPage) {
    TSlider* slider = AddSlider(20, 0.5f);
    Click(150, 115);
    Click(290, 115);
    EXPECT_EQ(dialog_->messages, (std::vector<std::string>{"11 volume", "12 volume"}));
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f);
}

// A thumb as long as the slider has no travel: a drag gives 0, not a division by zero.
TEST_F(SliderTest, AThumbAsLongAsTheRailGivesZero) {
    TSlider* slider = AddSlider(200, 0.0f);
    Mouse(kEventLeftButtonDown, 150, 115);
    Mouse(kEventMouseMove, 180, 115);
    EXPECT_EQ(slider->GetValue(), 0.0f);
    const struct {
        int offset, length, thumb;
        float value;
    } cases[] = {{30, 200, 200, 0.0f}, {30, 200, 250, 0.0f}, {-5, 200, 200, 0.0f}, {90, 200, 20, 0.5f}};
    for (const auto& c : cases) EXPECT_EQ(TSlider::DragValue(c.offset, c.length, c.thumb), c.value) << c.thumb;
}

// The thumb belongs to the window tree: once something takes it away, the slider does without it.
TEST_F(SliderTest, ASliderWhoseThumbWasTakenAwayGoesOnWithoutIt) {
    TSlider* slider = AddSlider(20, 0.25f);
    TImage* thumb = slider->GetThumb();
    ASSERT_NE(thumb, nullptr);
    slider->RemoveChild(thumb);
    manager_->SafeDestroyWindow(thumb);
    Mouse(kEventMouseMove, 300, 300);
    EXPECT_EQ(slider->GetThumb(), nullptr);
    Mouse(kEventMouseMove, 160, 115);
    Mouse(kEventLeftButtonDown, 160, 115);
    Mouse(kEventMouseMove, 200, 115);
    Mouse(kEventLeftButtonUp, 200, 115);
    slider->SetValue(0.75f, false);
    EXPECT_FLOAT_EQ(slider->GetValue(), 0.75f);
    dialog_->RemoveChild(slider);
    manager_->SafeDestroyWindow(slider);
    Mouse(kEventMouseMove, 300, 300);
}

class SliderScriptTest : public SliderTest {};

// A slider's command runs in the window script with each new value, as a button's command runs on a press.
TEST_F(SliderScriptTest, TheCommandHearsEveryValueADragSets) {
    Run("PushModal('sliders') MakeDialog{ Slider{ name = 's', w = 200, h = 20, command = function(v) heard = v end } "
        "}");
    auto* slider = CheckedCast<TSlider>(manager_->GetTopModal()->FindChild("s", -1));
    ASSERT_NE(slider, nullptr);
    slider->SetThumbImages(std::make_shared<StubTexture>(20, 20), std::make_shared<StubTexture>(20, 20));
    StartCoroutine("while true do WaitForMessage() end");
    Mouse(kEventMouseMove, 105, 105);
    Mouse(kEventLeftButtonDown, 105, 105);
    Mouse(kEventMouseMove, 195, 105);
    EXPECT_EQ(Global("heard"), "0.5");
    Mouse(kEventMouseMove, 400, 105);
    Mouse(kEventLeftButtonUp, 400, 105);
    EXPECT_EQ(Global("heard"), "1");
}

// The orientation from the style, and a value given by the style placing the thumb without a message.
TEST_F(SliderScriptTest, TheStyleChoosesOrientationAndValue) {
    const struct {
        const char* style;
        bool horizontal;
    } cases[] = {{"w = 200, h = 20", true},
                 {"w = 200, h = 20, hslider = false", false},
                 {"w = 200, h = 20, hslider = -1", true},
                 {"w = 20, h = 200", false}};
    for (const auto& c : cases) {
        Run(std::string("PushModal('sliders') MakeDialog{ Slider{ name = 's', value = 0.5, ") + c.style + " } }");
        auto* slider = CheckedCast<TSlider>(manager_->GetTopModal()->FindChild("s", -1));
        ASSERT_NE(slider, nullptr) << c.style;
        EXPECT_EQ(slider->IsHorizontal(), c.horizontal) << c.style;
        EXPECT_FLOAT_EQ(slider->GetValue(), 0.5f) << c.style;
        manager_->PopModal();
    }
    EXPECT_EQ(Count("9 s"), 0);
}

}  // namespace
}  // namespace window_test
