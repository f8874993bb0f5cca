#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/asset/assetmanager.h"
#include "core/render/drawwatch.h"
#include "core/render/renderer.h"
#include "core/render/rendererimpl.h"
#include "core/render/texture.h"
#include "core/text/fontcache.h"
#include "core/text/textgraphic.h"
#include "core/text/vecdraw.h"
#include "host/d3d9/devicebase.h"
#include "host/video/glwindow.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"
#include "tests/support/testpaths.h"

namespace TS50::testing {
namespace {

constexpr int kTextDrawWidth = 640, kTextDrawHeight = 200;
constexpr int kTextDrawSize = 40;

struct Rgb {
    int r, g, b;
};

Rgb Split(std::uint32_t p) { return {int(p >> 16 & 0xFF), int(p >> 8 & 0xFF), int(p & 0xFF)}; }

// A paragraph drawn with the built-in font into a render target on the GL device and read back.
class TextDrawGl : public ::testing::Test {
protected:
    void SetUp() override {
        assets_ = std::make_unique<TAssetManager>();
        OpenDevice();
        TVtMiniVecDraw::Instance();
    }
    // The offscreen GL device, the renderer and the render target the frames are drawn into.
    void OpenDevice() {
        video_ = host::testing::OpenOffscreenVideo("text", kTextDrawWidth, kTextDrawHeight);
        ASSERT_TRUE(video_) << "no offscreen GL device";
        host_.d3d = video_->Direct3D();
        host_.device = video_->Device();
        host_.Install();
        renderer_ = StartRenderer(kTextDrawWidth, kTextDrawHeight);
        target_ = TTexture::Create(kTextDrawWidth, kTextDrawHeight, true, 1);
        ASSERT_TRUE(target_);
    }
    void CloseDevice() {
        target_.reset();
        if (renderer_) TRenderer::DestroyInstance();
        renderer_ = nullptr;
        video_.reset();
    }
    // The device lost and reset as the platform drives it, dynamic textures emptied and restored.
    void ResetDevice() {
        auto* device = static_cast<host::DeviceBase*>(video_->Device());
        TRendererImpl* impl = TRendererImpl::GetCurrent();
        ASSERT_NE(impl, nullptr);
        device->InjectDeviceLost(true);
        impl->OnDeviceEvent(4);
        assets_->ReleaseAll();
        host::D3DPRESENT_PARAMETERS params = host::video::VideoHost::ToDeviceParameters(
            host::testing::OffscreenParameters(kTextDrawWidth, kTextDrawHeight));
        ASSERT_EQ(device->Reset(&params), host::D3D_OK);
        impl->OnDeviceEvent(1);
        assets_->RestoreAll();
        impl->OnDeviceEvent(0);
    }
    void TearDown() override {
        target_.reset();
        TVtMiniVecDraw::DestroyInstance();
        ClearFontCache();
        if (renderer_) TRenderer::DestroyInstance();
        assets_.reset();
    }

    void Render(TTextGraphic& graphic, const TVec2& at) {
        ASSERT_TRUE(renderer_->BeginRenderTarget(target_));
        renderer_->FillRect(TRect(0, 0, kTextDrawWidth, kTextDrawHeight), TColor(0.0f, 0.0f, 0.0f, 1.0f), nullptr);
        ASSERT_TRUE(renderer_->Begin2d());
        graphic.Draw(at, -1, 1.0f, 1.0f, nullptr);
        renderer_->End2d();
        renderer_->EndRenderTarget();
        std::uint32_t* pixels = nullptr;
        std::int32_t pitch = 0;
        ASSERT_TRUE(target_->Lock(&pixels, &pitch, 1));
        pixels_.assign(kTextDrawWidth * kTextDrawHeight, 0);
        for (int y = 0; y < kTextDrawHeight; ++y)
            for (int x = 0; x < kTextDrawWidth; ++x) pixels_[y * kTextDrawWidth + x] = pixels[y * pitch + x];
        target_->Unlock();
    }

    // Pixels of a run's box (its line's height, its start to end) that satisfy the test.
    int Count(const TTextGraphic& g, const TVec2& at, int lineIndex, int runIndex,
              const std::function<bool(Rgb)>& test) const {
        int top = static_cast<int>(at.y);
        for (int i = 0; i < lineIndex; ++i) top += g.GetLines()[i]->height;
        const TTextLine& line = *g.GetLines()[lineIndex];
        const TTextRun& run = line.runs[runIndex];
        const int left = static_cast<int>(at.x + line.xOffset + line.xFraction) + run.startX;
        const int right = static_cast<int>(at.x + line.xOffset + line.xFraction) + run.endX;
        int count = 0;
        for (int y = std::max(top, 0); y < std::min(top + line.height + 4, kTextDrawHeight); ++y)
            for (int x = std::max(left - 3, 0); x < std::min(right + 3, kTextDrawWidth); ++x)
                count += test(Split(pixels_[y * kTextDrawWidth + x])) ? 1 : 0;
        return count;
    }

    std::unique_ptr<TAssetManager> assets_;
    std::unique_ptr<host::video::VideoHost> video_;
    DeviceRenderHost host_;
    TRenderer* renderer_ = nullptr;
    std::shared_ptr<TTexture> target_;
    std::vector<std::uint32_t> pixels_;
};

bool White(Rgb c) { return c.r > 200 && c.g > 200 && c.b > 200; }
bool Lit(Rgb c) { return c.r + c.g + c.b > 300; }
bool Red(Rgb c) { return c.r > 180 && c.g < 70 && c.b < 70; }
bool Blue(Rgb c) { return c.b > 180 && c.r < 70 && c.g < 70; }
bool Green(Rgb c) { return c.g > 180 && c.r < 70 && c.b < 70; }

TEST_F(TextDrawGl, ParagraphWithBoldColourOutlineAndLink) {
    TTextGraphic g(
        "<b>Bold</b> <font color='#ff0000'>Red</font> <outline color='#0000ff' size='3'>Edge</outline> "
        "<a id='more' color='#00ff00'>Link</a>\nBold plain",
        600, kTextDrawHeight, 0, "", kTextDrawSize, TColor(1.0f, 1.0f, 1.0f, 1.0f));
    ASSERT_EQ(g.GetLineCount(), 2);
    const auto& runs = g.GetLines()[0]->runs;
    auto runWith = [&](auto predicate) {
        for (std::size_t i = 0; i < runs.size(); ++i)
            if (predicate(runs[i])) return static_cast<int>(i);
        return -1;
    };
    const int bold = runWith([](const TTextRun& r) { return r.bold; });
    const int red = runWith([](const TTextRun& r) { return r.colour.g == 0.0f && r.colour.r == 1.0f; });
    const int edge = runWith([](const TTextRun& r) { return r.outlineWidth > 0.0f; });
    const int link = runWith([](const TTextRun& r) { return r.linkId == "more"; });
    ASSERT_TRUE(bold >= 0 && red >= 0 && edge >= 0 && link >= 0);

    const TVec2 at(10.0f, 20.0f);
    const TTextPoint overLink{runs[link].startX + 12, 15};
    ASSERT_EQ(g.GetLinkAt(overLink), "more");
    g.UpdateHoverLink(&overLink);
    Render(g, at);
    // Saved with the tests' other frames for a person to look at.
    std::filesystem::create_directories(BRASSMOOR_TEST_SHOTS);
    const std::string png = (std::filesystem::path(BRASSMOOR_TEST_SHOTS) / "text_paragraph.png").string();
    std::ofstream{png};
    EXPECT_TRUE(target_->Save(TString("::") + TString(png.c_str()), 1.0f));

    EXPECT_GT(Count(g, at, 0, red, Red), 40) << "the red word";
    EXPECT_EQ(Count(g, at, 0, red, White), 0);
    EXPECT_GT(Count(g, at, 0, edge, Blue), 40) << "the outline around the word";
    EXPECT_GT(Count(g, at, 0, edge, White), 40) << "the word inside its outline";
    EXPECT_GT(Count(g, at, 0, link, Green), 40) << "the hovered link";
    EXPECT_EQ(Count(g, at, 0, link, White), 0);
    // The same word bold and plain: the bold stroke adds ink.
    const int boldInk = Count(g, at, 0, bold, Lit);
    const int plainInk = Count(g, at, 1, 0, Lit) * 4 / 10;  // "Bold plain": 4 of its 10 characters
    EXPECT_GT(boldInk, plainInk * 11 / 10);
    EXPECT_GT(plainInk, 40);

    g.UpdateHoverLink(nullptr);
    Render(g, at);
    EXPECT_EQ(Count(g, at, 0, link, Green), 0) << "not hovered: the text colour";
    EXPECT_GT(Count(g, at, 0, link, White), 40);
}

// The draw watcher the benchmarks take a frame's draw list with hears each run of a text with its characters, pen,
// size and colour, and the text's own glyph draws only between the text's begin and end.
TEST_F(TextDrawGl, ADrawWatcherHearsEachRunAndTheGlyphDrawsApart) {
    struct Watcher : TDrawWatcher {
        int depth = 0, glyphDraws = 0, otherDraws = 0, texts = 0;
        std::vector<TTextNote> runs;
        void OnDraw(const TDrawNote& note) override {
            ++(depth > 0 ? glyphDraws : otherDraws);
            EXPECT_TRUE(note.toTexture);
        }
        void OnTextBegin() override { ++depth; }
        void OnText(const TTextNote& note) override {
            EXPECT_GT(depth, 0);
            runs.push_back(note);
        }
        void OnTextEnd() override {
            --depth;
            ++texts;
        }
    } watcher;
    TTextGraphic g("Plain <font color='#ff0000'>R\\<d</font>", 600, kTextDrawHeight, 0, "", kTextDrawSize,
                   TColor(1.0f, 1.0f, 1.0f, 1.0f));
    SetDrawWatcher(&watcher);
    Render(g, TVec2(10.0f, 20.0f));
    SetDrawWatcher(nullptr);
    EXPECT_EQ(watcher.texts, 1);
    EXPECT_EQ(watcher.depth, 0);
    EXPECT_GT(watcher.glyphDraws, 0);
    ASSERT_EQ(watcher.runs.size(), 2u);
    EXPECT_EQ(watcher.runs[0].text, "Plain ");
    EXPECT_EQ(watcher.runs[1].text, "R<d");
    EXPECT_FLOAT_EQ(watcher.runs[0].size, static_cast<float>(kTextDrawSize));
    EXPECT_EQ(watcher.runs[1].colour, TColor(1.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_NEAR(watcher.runs[0].x, 10.0f, 4.0f);  // the line may start a little left of its box
    EXPECT_GT(watcher.runs[1].x, watcher.runs[0].x + kTextDrawSize);
    EXPECT_GT(watcher.runs[0].y, 20.0f);
}

TEST_F(TextDrawGl, GlyphCacheServesLaterFrames) {
    TTextGraphic g("The quick brown fox jumps over the lazy dog", 600, kTextDrawHeight, 0, "", 24,
                   TColor(1.0f, 1.0f, 1.0f, 1.0f));
    TVtMiniVecDraw* draw = TVtMiniVecDraw::Instance();
    Render(g, TVec2(5.0f, 5.0f));
    const std::vector<std::uint32_t> first = pixels_;
    draw->ResetCacheCounters();
    Render(g, TVec2(5.0f, 5.0f));
    EXPECT_EQ(draw->GetCacheMisses(), 0u);
    EXPECT_GT(draw->GetCacheHits(), 30u);
    EXPECT_EQ(pixels_, first);
}

// The glyph atlas keeps its pages in device textures: text drawn on a new device, or after the device was reset
// (which empties dynamic textures), is drawn as it was, from pages made again.
TEST_F(TextDrawGl, TextDrawsAsBeforeOnANewDeviceAndAfterADeviceReset) {
    TTextGraphic g("Brassmoor, pressure valve", 600, kTextDrawHeight, 0, "", 24, TColor(1.0f, 1.0f, 1.0f, 1.0f));
    const TVec2 at(5.0f, 5.0f);
    Render(g, at);
    const std::vector<std::uint32_t> first = pixels_;
    ASSERT_GT(std::count_if(first.begin(), first.end(), [](std::uint32_t p) { return Lit(Split(p)); }), 200);

    CloseDevice();
    OpenDevice();
    Render(g, at);
    EXPECT_EQ(pixels_, first) << "on a new device";

    ASSERT_NO_FATAL_FAILURE(ResetDevice());
    Render(g, at);
    EXPECT_EQ(pixels_, first) << "after a device reset";
}

// The atlas's first page is made with the text drawer, on a new device and again after a reset, so that the first
// text drawn makes no texture: a page is four megabytes to fill and send.
TEST_F(TextDrawGl, TheAtlasHasItsFirstPageBeforeAnyTextIsDrawnAndTheFirstTextFitsInIt) {
    TVtMiniVecDraw* draw = TVtMiniVecDraw::Instance();
    EXPECT_EQ(draw->GetAtlasPageCount(), 1);
    TTextGraphic g("Brassmoor, pressure valve", 600, kTextDrawHeight, 0, "", 24, TColor(1.0f, 1.0f, 1.0f, 1.0f));
    Render(g, TVec2(5.0f, 5.0f));
    EXPECT_EQ(draw->GetAtlasPageCount(), 1);
    EXPECT_GT(std::count_if(pixels_.begin(), pixels_.end(), [](std::uint32_t p) { return Lit(Split(p)); }), 200);

    ASSERT_NO_FATAL_FAILURE(ResetDevice());
    draw->CalibrateText();  // as the platform's restored-device event does
    EXPECT_EQ(draw->GetAtlasPageCount(), 1) << "after a device reset";
}

// The quads of the glyph atlas on the GL device show exactly the coverage the runs give when written into a
// texture's pixels.
TEST_F(TextDrawGl, AtlasQuadsDrawWhatTheRunsDraw) {
    TTextGraphic g("Sphinx of black quartz, <i>judge</i> my vow", 600, kTextDrawHeight, 0, "", 24,
                   TColor(1.0f, 0.8f, 0.2f, 1.0f));
    const TVec2 at(5.0f, 5.0f);
    Render(g, at);
    Render(g, at);

    auto pixelTarget = TTexture::Create(kTextDrawWidth, kTextDrawHeight, true, 2);
    std::uint32_t* pixels = nullptr;
    std::int32_t pitch = 0;
    ASSERT_TRUE(pixelTarget->Lock(&pixels, &pitch, 2));
    for (int i = 0; i < kTextDrawHeight * pitch; ++i) pixels[i] = 0xFF000000u;
    pixelTarget->Unlock();
    g.Draw(at, -1, 1.0f, 1.0f, pixelTarget);
    ASSERT_TRUE(pixelTarget->Lock(&pixels, &pitch, 1));
    int lit = 0, off = 0;
    for (int y = 0; y < kTextDrawHeight; ++y) {
        for (int x = 0; x < kTextDrawWidth; ++x) {
            const Rgb a = Split(pixels[y * pitch + x]), b = Split(pixels_[y * kTextDrawWidth + x]);
            lit += a.r > 0 ? 1 : 0;
            off += std::abs(a.r - b.r) > 8 || std::abs(a.g - b.g) > 8 || std::abs(a.b - b.b) > 8 ? 1 : 0;
        }
    }
    pixelTarget->Unlock();
    EXPECT_GT(lit, 500);
    EXPECT_EQ(off, 0);
}

}  // namespace
}  // namespace TS50::testing
