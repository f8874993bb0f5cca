/*
 * These tests send pointer events to a picture set and check how its buttons answer: which state
 * they are in, which of their pictures show and when the callback is called. A button is made from
 * pictures that share its name, the plain one plus those ending in _hover and _click, and any of
 * them may be absent. A Recorder stands in as the callback, and must be passed to AddButton before
 * events are sent. The last test checks that pointer moves also reach the set's ropes.
 */
#include <box2d/box2d.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/scene/levelimages.h"
#include "tests/game/scene/levelimagestest.h"

namespace game_test {
namespace {

using Brassmoor::LevelImages;
using Button = LevelImages::Button;
using TS50::TString;

// Records the names of released buttons; can act inside the call.
class Recorder : public LevelImages::ButtonCallback {
public:
    void OnButton(TString name) override {
        // The name is copied into a std::string before onPress runs, so the press is already
        // counted whatever that function does to the set.
        presses.emplace_back(name.CStr());
        // An empty std::function throws when called, and most tests leave this one unset.
        if (onPress) onPress();
    }
    std::vector<std::string> presses;
    std::function<void()> onPress;
};

enum class Event { kMove, kDown, kUp };

// The pictures of a button at (100, 100), 10 x 10 each, so its centre is (105, 105).
class LevelImagesButtonTest : public LevelImagesTest {
protected:
    // The first point is inside the pictures' 100 to 110 square, the second well outside it.
    static constexpr int kOnX = 105, kOnY = 105, kOffX = 300, kOffY = 300;

    // Each call uses a new folder, b1, b2 and so on, so pictures written for one set cannot turn
    // up in the next. All pictures are declared as shown, which leaves it to AddButton to hide the
    // hover and pressed ones. An empty list gives a set without pictures.
    std::unique_ptr<LevelImages> BuildButton(const std::vector<std::string>& pictures) {
        const std::string dir = "levels/b" + std::to_string(++folders_);
        std::string images;
        for (const std::string& picture : pictures) {
            Picture(picture, 10, 10, 0xFF808080u, dir);
            images += "addImage(\"" + picture + "\", 100, 100, true)\n";
        }
        return Build(images, "", dir);
    }
    static void Send(LevelImages& set, Event event, int x, int y) {
        switch (event) {
            case Event::kMove:
                set.MouseMove(x, y);
                break;
            case Event::kDown:
                set.MouseDown(x, y);
                break;
            case Event::kUp:
                set.MouseUp(x, y);
                break;
        }
    }
    // Which of the button's pictures are shown: "n", "h", "p" in that order, each at alpha 1; hidden ones at 0.
    static std::string Shown(const Button& button) {
        std::string shown;
        const std::pair<const LevelImages::Image*, char> pictures[] = {
            {button.normal, 'n'}, {button.hover, 'h'}, {button.pressed, 'p'}};
        for (const auto& picture : pictures) {
            // A picture the button was made without is a null pointer and adds no letter, so a
            // button with no pictures gives an empty string.
            if (!picture.first) continue;
            // Alpha must match the flag at each call, with no Update in between. EXPECT is used
            // because ASSERT needs a function that returns void.
            EXPECT_EQ(picture.first->alpha, picture.first->visible ? 1.0f : 0.0f) << "changed at once, not faded";
            if (picture.first->visible) shown += picture.second;
        }
        return shown;
    }

    int folders_ = 0;
};

TEST_F(LevelImagesButtonTest, PointerEventsSwitchThePicturesAndAReleaseOverTheButtonCalls) {
    // The last field is the total number of calls since the start of the case, not the calls made
    // by this step.
    struct Step {
        Event event;
        bool on;
        int state;
        const char* shown;
        int presses;
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
    };
    // What counts for a call is where the release happens. A press outside followed by a release
    // on the button calls, and in the last case a second release with no new press calls again,
    // giving 2.
    const Case cases[] = {
        {"press on it, release outside",
         {{Event::kMove, true, Button::kHover, "h", 0},
          {Event::kDown, true, Button::kPressed, "p", 0},
          {Event::kMove, false, Button::kNormal, "n", 0},
          {Event::kUp, false, Button::kNormal, "n", 0}}},
        {"press outside, release on it",
         {{Event::kDown, false, Button::kNormal, "n", 0},
          {Event::kMove, true, Button::kHover, "h", 0},
          {Event::kUp, true, Button::kHover, "h", 1}}},
        {"a pressed button stays pressed while the pointer moves over it",
         {{Event::kDown, true, Button::kPressed, "p", 0},
          {Event::kMove, true, Button::kPressed, "p", 0},
          {Event::kUp, true, Button::kHover, "h", 1},
          {Event::kUp, true, Button::kHover, "h", 2}}},
    };
    for (const Case& c : cases) {
        auto set = BuildButton({"close", "close_hover", "close_click"});
        Recorder recorder;
        set->AddButton("close", &recorder);
        // The reference stays good through the steps because no button is added after this; adding
        // one could move the vector's elements.
        const Button& button = set->GetButtons().at(0);
        EXPECT_EQ(button.state, Button::kNormal) << c.what;
        EXPECT_EQ(Shown(button), "n") << c.what;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            Send(*set, step.event, step.on ? kOnX : kOffX, step.on ? kOnY : kOffY);
            EXPECT_EQ(button.state, step.state) << c.what << ", step " << i;
            EXPECT_EQ(Shown(button), step.shown) << c.what << ", step " << i;
            EXPECT_EQ(recorder.presses.size(), static_cast<std::size_t>(step.presses)) << c.what << ", step " << i;
        }
        for (const std::string& name : recorder.presses) EXPECT_EQ(name, "close");
    }
}

TEST_F(LevelImagesButtonTest, ButtonWithoutAHoverPictureHoversWithItsNormalPicture) {
    auto set = BuildButton({"ok", "ok_click"});
    Recorder recorder;
    set->AddButton("ok", &recorder);
    EXPECT_TRUE(LogHas("LevelImages: Image not found: \"ok_hover\"")) << LogText();
    const Button& button = set->GetButtons().at(0);
    // The hit name is the picture whose area decides whether the pointer is on the button. Here it
    // is the normal picture.
    EXPECT_EQ(std::string(button.hitName.CStr()), "ok");
    set->MouseMove(kOnX, kOnY);
    // The state still becomes kHover without a hover picture; just the choice of picture falls
    // back to the normal one.
    EXPECT_EQ(button.state, Button::kHover);
    EXPECT_EQ(Shown(button), "n");
    set->MouseDown(kOnX, kOnY);
    EXPECT_EQ(Shown(button), "p");
    set->MouseUp(kOnX, kOnY);
    EXPECT_EQ(Shown(button), "n");
    EXPECT_EQ(recorder.presses.size(), 1u);
}

TEST_F(LevelImagesButtonTest, ButtonWithOnlyAPressedPictureHitsOnItWhileItIsHidden) {
    auto set = BuildButton({"go_click"});
    Recorder recorder;
    set->AddButton("go", &recorder);
    const Button& button = set->GetButtons().at(0);
    EXPECT_EQ(std::string(button.hitName.CStr()), "go_click");
    EXPECT_EQ(Shown(button), "") << "the pressed picture starts hidden";
    // The release comes before any press, while the picture is still hidden, so the hit test
    // cannot depend on the picture being shown. The callback gets the button's name "go", not the
    // picture's "go_click".
    set->MouseUp(kOnX, kOnY);
    EXPECT_EQ(recorder.presses, std::vector<std::string>{"go"});
    set->MouseDown(kOnX, kOnY);
    EXPECT_EQ(Shown(button), "p");
}

TEST_F(LevelImagesButtonTest, ButtonWithoutPicturesNeverReacts) {
    auto set = BuildButton({});
    Recorder recorder;
    set->AddButton("ghost", &recorder);
    // With no picture there is no area to hit, so even a pointer at the usual spot leaves the
    // state at kNormal.
    for (Event event : {Event::kMove, Event::kDown, Event::kUp}) Send(*set, event, kOnX, kOnY);
    EXPECT_TRUE(recorder.presses.empty());
    EXPECT_EQ(set->GetButtons().at(0).state, Button::kNormal);
}

TEST_F(LevelImagesButtonTest, DisabledButtonsStayHiddenAndSilent) {
    auto set = BuildButton({"close", "close_hover", "close_click"});
    Recorder recorder;
    set->AddButton("close", &recorder);
    // The same name is added twice because disabling must reach both buttons. The unknown name
    // "nothing" below must be harmless.
    set->AddButton("close", &recorder);
    set->DisableButton("close");
    set->DisableButton("nothing");
    for (const Button& button : set->GetButtons()) {
        EXPECT_FALSE(button.enabled) << "every button of the name";
        EXPECT_EQ(Shown(button), "");
    }
    // Each event is sent on and off the button, since entering and leaving are what normally
    // switch pictures and could bring a hidden one back.
    for (Event event : {Event::kMove, Event::kDown, Event::kUp, Event::kMove}) {
        Send(*set, event, kOnX, kOnY);
        Send(*set, event, kOffX, kOffY);
        EXPECT_EQ(Shown(set->GetButtons().at(0)), "");
    }
    EXPECT_TRUE(recorder.presses.empty());
}

TEST_F(LevelImagesButtonTest, ButtonsAddedByACallbackWaitForTheNextEvent) {
    auto set = BuildButton({"close", "close_hover", "close_click"});
    Recorder recorder;
    bool added = false;
    recorder.onPress = [&] {
        // The callback runs again for the second button and on the next release, and without this
        // flag each run would add another 32 buttons.
        if (added) return;
        added = true;
        // Enough buttons to move the vector under the release pass.
        for (int i = 0; i < 32; ++i) set->AddButton("close", &recorder);
    };
    set->AddButton("close", &recorder);
    set->AddButton("close", &recorder);
    set->MouseUp(kOnX, kOnY);
    EXPECT_EQ(recorder.presses.size(), 2u) << "both buttons called, the new ones not visited by the pass under way";
    set->MouseUp(kOnX, kOnY);
    // The second release visits the 2 old buttons and the 32 new ones, so 34 calls are added to
    // the earlier 2.
    EXPECT_EQ(recorder.presses.size(), 2u + 34u);
}

TEST_F(LevelImagesButtonTest, PointerMovesPushTheRopes) {
    auto set = BuildButton({});
    set->ropes = std::make_unique<Brassmoor::RopeWorld>();
    set->ropes->AddRope(TS50::TVec2(100, 100), TS50::TVec2(200, 100));
    // The rope is 100 pixels long in 10 segments, so segment 5 spans x 150 to 160 with its centre
    // at 155. The pointer at (155, 104) is therefore 4 pixels below it.
    const b2Body& middle = *set->ropes->GetRopes()[0].segments[5];
    set->MouseDown(155, 104);
    set->MouseUp(155, 104);
    EXPECT_EQ(middle.GetLinearVelocity().y, 0.0f) << "presses and releases leave the ropes alone";
    set->MouseMove(155, 104);
    // Screen y grows downwards, so a negative y velocity is upwards.
    EXPECT_LT(middle.GetLinearVelocity().y, 0.0f) << "pushed up, away from the pointer";
}

}  // namespace
}  // namespace game_test
