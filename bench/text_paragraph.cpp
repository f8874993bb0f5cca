// A 2,000-character paragraph laid out and drawn every frame on the GL device, as a text window showing changing
// text would: a new TTextGraphic each frame (layout included) drawn through the glyph rasteriser. Reports the
// frame times, the glyph-cache hit rate after the first frame and the time of a layout alone; interleaved with
// the same paragraph drawn by LÖVE (printf, which also lays out every call) when LÖVE is installed.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/lovevariant.h"
#include "bench/spritescene.h"
#include "core/render/renderer.h"
#include "core/text/fontcache.h"
#include "core/text/textgraphic.h"
#include "core/text/vecdraw.h"
#include "host/video/glwindow.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/offscreenvideo.h"
#include "tests/support/startrenderer.h"

namespace {

using namespace TS50;
using namespace spritescene;

constexpr int kCharacters = 2000;
constexpr int kFontSize = 16;
constexpr int kWrapWidth = 1000;
// The size LÖVE gives the same font so that its glyphs match ours: ours fill 0.8 of the cell with ascent plus
// descent, about 0.965 of the font's em.
constexpr int kLoveFontSize = 13;
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Builds the same text every run. The index goes 0, 3, 24, 171, which modulo the 20 words picks
// "the", "climbed", "brass", "murmured"; being unsigned, it wraps on overflow without harm.
std::string Paragraph() {
    static const char* const kWords[] = {"the",   "lantern", "keeper", "climbed", "brass",    "stairs",   "towards",
                                         "a",     "clock",   "whose",  "gears",   "murmured", "secrets,", "and",
                                         "every", "step",    "echoed", "through", "misty",    "halls."};
    std::string text;
    for (unsigned i = 0; text.size() < kCharacters; i = i * 7 + 3) {
        if (!text.empty()) text += ' ';
        text += kWords[i % (sizeof kWords / sizeof kWords[0])];
    }
    // The loop may overshoot by part of a word, so the text is cut to exactly 2,000 characters.
    text.resize(kCharacters);
    return text;
}

// Owns the offscreen device, the render host and the renderer singletons for its lifetime. If the
// video cannot open, renderer_ stays null and TimeBlock returns false.
class EngineText final : public Variant {
public:
    explicit EngineText(const std::string& text) : Variant("engine"), text_(text.c_str()) {
        video_ = host::testing::OpenOffscreenVideo("text bench", kWidth, kHeight);
        if (!video_) return;
        host_ = std::make_unique<testing::DeviceRenderHost>(video_->Direct3D(), video_->Device());
        host_->Install();
        renderer_ = testing::StartRenderer(kWidth, kHeight);
        TVtMiniVecDraw::Instance();
    }
    ~EngineText() override {
        if (!video_) return;
        // Another variant may have left its own context current, so this one is selected before
        // anything holding device resources goes. Teardown then runs in reverse of the
        // constructor, and video_ goes last, as a member.
        video_->Window().MakeCurrent();
        TVtMiniVecDraw::DestroyInstance();
        ClearFontCache();
        TRenderer::DestroyInstance();
        host_.reset();
    }

    bool TimeBlock(Pacing pacing, int frames, std::vector<double>* milliseconds) override {
        if (!renderer_ || !video_->Window().MakeCurrent()) return false;
        // The null pacer leaves paced frames to whatever Present does in Frame; bracketed ones
        // still get the finish call on both sides.
        TimeGlBlock(
            pacing, frames, host::testing::GlFinish(*video_), nullptr,
            [&] {
                Frame();
                // The very first frame, which TimeGlBlock does not time, fills the glyph cache.
                // Resetting the counters once after it keeps those first misses out of the hit
                // rate; warm_ stays set across blocks, so later blocks add to the same counters.
                if (!warm_) {
                    warm_ = true;
                    TVtMiniVecDraw::Instance()->ResetCacheCounters();
                }
            },
            milliseconds);
        return true;
    }

    // Call it after the timed blocks and while this object lives, because the destructor destroys
    // the glyph drawer whose counters it reads. The hit rate is taken before the layouts below, so
    // they cannot affect it.
    void Report(benchmark::State& state) const {
        const TVtMiniVecDraw* draw = TVtMiniVecDraw::Instance();
        const double lookups = static_cast<double>(draw->GetCacheHits() + draw->GetCacheMisses());
        if (lookups > 0) state.counters["glyph_cache_hit_rate"] = draw->GetCacheHits() / lookups;
        constexpr int kLayouts = 50;
        const auto start = std::chrono::steady_clock::now();
        int lines = 0;
        for (int i = 0; i < kLayouts; ++i) {
            TTextGraphic graphic(text_, kWrapWidth, kHeight, 0, "", kFontSize, TColor(1, 1, 1, 1));
            lines += graphic.GetLineCount();
        }
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        state.counters["layout_only_ms"] = elapsed.count() / kLayouts;
        // Each layout has the same input, so the sum divides back to the count of one: 50 layouts
        // of 20 lines would give 1000 / 50 = 20.
        state.counters["lines"] = lines / kLayouts;
    }

private:
    void Frame() {
        video_->Device()->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
        renderer_->BeginDraw();
        renderer_->ClearZBuffer(1.0f);
        renderer_->Begin2d();
        // Built anew inside the frame so that its layout falls within the measured time.
        TTextGraphic graphic(text_, kWrapWidth, kHeight, 0, "", kFontSize, TColor(1, 1, 1, 1));
        // Starting at x = 12, a full line of 1000 ends at 1012, inside the 1024-pixel back buffer.
        graphic.Draw(TVec2(12.0f, 12.0f), -1, 1.0f, 1.0f, nullptr);
        renderer_->End2d();
        renderer_->EndDraw(1);
        video_->Device()->Present(nullptr, nullptr, nullptr, nullptr);
    }

    TString text_;
    // Declared before host_, so it is destroyed after it; the host is built on this device.
    std::unique_ptr<host::video::VideoHost> video_;
    std::unique_ptr<testing::DeviceRenderHost> host_;
    TRenderer* renderer_ = nullptr;
    bool warm_ = false;
};

void BM_TextParagraphGl(benchmark::State& state) {
    const std::string text = Paragraph();
    std::vector<std::unique_ptr<Variant>> variants;
    auto engine = std::make_unique<EngineText>(text);
    // Ownership moves into the vector but the object stays put, so this pointer holds until
    // variants.clear().
    const EngineText* engineText = engine.get();
    variants.push_back(std::move(engine));

    std::string file = "/tmp/brassmoor-paragraph-XXXXXX";
    // mkstemp writes the chosen name over the X's in place. On failure it returns -1 and the
    // engine is timed alone.
    const int fd = mkstemp(file.data());
    if (fd >= 0) {
        close(fd);
        // The temporary stream closes at the end of this statement, so the text is fully written
        // before LoveVariant is given the path.
        std::ofstream(file, std::ios::binary) << text;
        auto love = std::make_unique<LoveVariant>(
            "love", std::vector<std::string>{"text", file, kFontFile, std::to_string(kLoveFontSize),
                                             std::to_string(kWrapWidth)});
        // A variant that is not ready is dropped here, since one failing TimeBlock would end the
        // whole run with an error.
        if (love->Ready()) variants.push_back(std::move(love));
    }
    RunInterleaved(state, variants);
    engineText->Report(state);
    // Destroys the variants before the text file is removed, so LoveVariant never outlives its
    // input.
    variants.clear();
    if (fd >= 0) unlink(file.c_str());
}
// The second argument must stay the pacing, because RunInterleaved reads it through
// state.range(1); the character count only labels the result.
BENCHMARK(BM_TextParagraphGl)
    ->ArgNames({"characters", "paced"})
    ->Args({kCharacters, kBracketed})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRounds);

}  // namespace
