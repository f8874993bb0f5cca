#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/render/texture.h"
#include "game/gamewindow/frameoverlay.h"
#include "game/items/gameitems.h"
#include "tests/support/game/sampletest.h"

namespace sample_test {
namespace {

using Brassmoor::GameItems;

using SamplePanelTest = SampleTest;

// The task panel on the sample's pictures lies whole inside the sample's frame, hidden and shown, with its pictures
// at their largest (an item swelling from its count, a new task's picture pulsing): drawn as the game window draws
// them, the frame over the panel, no pixel of the panel differs from the panel drawn alone. The hidden panel's items
// once sat across the frame's right border, which cut their pictures and their words.
TEST_F(SamplePanelTest, ThePanelsPicturesLieWholeInsideTheFrameHiddenAndShown) {
    std::shared_ptr<TS50::TTexture> picture = TS50::TTexture::Get("qen/main_ui");
    ASSERT_TRUE(picture);
    picture->LoadNow();
    Brassmoor::FrameOverlay frame(picture);
    frame.Measure();
    ASSERT_TRUE(frame.IsMeasured());
    const struct {
        const char* what;
        float shown;
        bool open;
        float pulse;  // 0.5: the largest swell of an item and of a new task's picture
    } cases[] = {
        {"hidden", 0.0f, false, 0.0f},
        {"hidden, an item swelling", 0.0f, false, 0.5f},
        {"shown", 1.0f, true, 0.0f},
        {"shown, pictures at their largest", 1.0f, true, 0.5f},
    };
    for (const auto& c : cases) {
        GameItems items(*prefs_);
        items.loadTask("pazzle", "pazzle", 25, 6, "", 0, 0);
        items.loadTask("chest", "gear", 3, 1, "key", 1, 1);
        items.loadTask("tfuse22", "fuse21", 3, 3, "", 0, 0);
        for (GameItems::Task& task : items.tasks) {
            task.newPulse = c.pulse;
            task.item1.pulse = c.pulse;
            task.item2.pulse = c.pulse;
        }
        items.shown = c.shown;
        items.panelOpen = c.open;
        items.holdTimer = 1.0f;
        const std::vector<std::uint32_t> bare = Frame([&] { items.DrawPanel(500, 400); });
        const std::vector<std::uint32_t> framed = Frame([&] {
            items.DrawPanel(500, 400);
            frame.Draw(512.0f, 384.0f);
        });
        Keep(framed, std::string("panel_") + (c.open ? "shown" : "hidden") + (c.pulse > 0.0f ? "_largest" : ""));
        int panel = 0, covered = 0, rightmost = 0;
        for (int y = 0; y < screen_.height; ++y) {
            for (int x = 0; x < screen_.width; ++x) {
                if (At(bare, x, y) == screen_.background) continue;
                ++panel;
                rightmost = std::max(rightmost, x);
                covered += At(framed, x, y) != At(bare, x, y) ? 1 : 0;
            }
        }
        // Four item pictures of 48 x 48, most of each drawn, and shown the task pictures besides.
        EXPECT_GT(panel, 4 * 40 * 40) << c.what;
        EXPECT_EQ(covered, 0) << c.what << ": of " << panel << " pixels of the panel, its rightmost at x " << rightmost;
    }
    EXPECT_EQ(ErrorLines(), std::vector<std::string>()) << Lines(ErrorLines());
}

}  // namespace
}  // namespace sample_test
