// A real frame of the game drawn two ways in one run: by the game itself (in process on the offscreen GL device,
// the staged sample data) and by a LÖVE program that draws the same pictures in the same order, with the same
// blending, clipping and texts. The pictures come from the sample archive through tool_pictureexport, decoded as
// the engine decodes them; the draw list is what the game's frame drew, taken once by a draw watcher: every
// picture draw (a sprite where it is an upright rectangle of one colour, else a mesh), every fill, and every run of
// text (LÖVE lays it out in the outline font the game's built-in font is made from). Each side finishes every
// frame (glFinish); the sides take turns in blocks of frames so that the machine's load weighs on both alike.
// Cases: scene 12 as the player sees it (inventory panel, frame, effects, texts), and scene 11 with the code puzzle
// open. The goal is the game's frame at most half of LÖVE's (game_per_love <= 0.5).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/gameongl.h"
#include "bench/lovevariant.h"
#include "bench/spritescene.h"
#include "core/render/drawwatch.h"
#include "core/render/effect.h"
#include "core/render/texture.h"
#include "core/render/vertexset.h"
#include "game/scene/minigameargs.h"
#include "tests/host/os/tempfolder.h"
#include "tools/common/pngwrite.h"

namespace {

namespace fs = std::filesystem;
using namespace spritescene;
using benchgame::GameOnGl;

// The outline font the game's built-in font is made from, and the size LÖVE gives it per pixel of ours (ours fill
// 0.8 of the cell with ascent plus descent, about 0.965 of the font's em; see bench/text_paragraph.cpp).
constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr double kLoveFontScale = 13.0 / 16.0;

struct Vertex {
    float x, y, u, v;
    std::uint32_t color;
};

// What one frame of the game drew, as lines of the LÖVE scene file (see bench/love/scene.lua), with the pictures
// it needs.
class DrawList final : public TS50::TDrawWatcher {
public:
    void OnDraw(const TS50::TDrawNote& note) override {
        if (inText_ > 0) return;  // the glyphs of a text noted as such
        ++draws_;
        if (note.toTexture) {
            ++skipped_;
            return;
        }
        const int kind = note.vertices->GetKind();
        if (kind != 2 && kind != 3) {
            ++skipped_;
            return;
        }
        std::vector<Vertex> vertices;
        const auto* bytes = static_cast<const std::uint8_t*>(note.vertices->GetData());
        const std::uint32_t stride = TS50::TVertexSet::Stride(kind);
        auto vertexAt = [&](int i) {
            Vertex v;
            const std::uint8_t* p = bytes + static_cast<std::size_t>(i) * stride;
            std::memcpy(&v.x, p, 4);
            std::memcpy(&v.y, p + 4, 4);
            const std::uint32_t after = kind == 3 ? 16 : 12;
            std::memcpy(&v.color, p + after, 4);
            std::memcpy(&v.u, p + after + 4, 4);
            std::memcpy(&v.v, p + after + 8, 4);
            return v;
        };
        const char* mode = nullptr;
        if (note.indices != nullptr) {
            if (note.primitive != TS50::kPrimTriangleList) {
                ++skipped_;
                return;
            }
            for (int i = 0; i < note.indexCount; ++i) vertices.push_back(vertexAt(note.indices[i]));
            mode = "triangles";
        } else {
            for (int i = 0; i < note.vertices->GetCount(); ++i) vertices.push_back(vertexAt(i));
            mode = note.primitive == TS50::kPrimTriangleFan     ? "fan"
                   : note.primitive == TS50::kPrimTriangleStrip ? "strip"
                   : note.primitive == TS50::kPrimTriangleList  ? "triangles"
                                                                : nullptr;
        }
        if (mode == nullptr || vertices.size() < 3) {
            ++skipped_;
            return;
        }
        int picture = -1;
        if (note.texture != nullptr) {
            picture = PictureOf(*note.texture, &vertices);
            if (picture < 0) {
                ++skipped_;
                return;
            }
        }
        State(note);
        std::ostringstream line;
        line.precision(7);
        float x0 = 0, y0 = 0, x1 = 0, y1 = 0, u0 = 0, v0 = 0, u1 = 0, v1 = 0;
        if (std::string(mode) == "fan" && vertices.size() == 4 &&
            Upright(vertices, &x0, &y0, &x1, &y1, &u0, &v0, &u1, &v1)) {
            line << (picture < 0 ? "fill " : "sprite ") << picture << ' ' << x0 << ' ' << y0 << ' ' << x1 - x0 << ' '
                 << y1 - y0 << ' ' << u0 << ' ' << v0 << ' ' << u1 << ' ' << v1 << ' ' << Color(vertices[0].color);
            ++sprites_;
        } else {
            line << "mesh " << picture << ' ' << mode << ' ' << vertices.size();
            for (const Vertex& v : vertices)
                line << ' ' << v.x << ' ' << v.y << ' ' << v.u << ' ' << v.v << ' ' << Color(v.color);
            ++meshes_;
        }
        lines_.push_back(line.str());
    }
    void OnTextBegin() override { ++inText_; }
    void OnTextEnd() override { --inText_; }
    void OnText(const TS50::TTextNote& note) override {
        if (note.text.find('\n') != std::string::npos || note.text.empty()) return;
        ++texts_;
        std::ostringstream line;
        line.precision(7);
        const int size = std::max(1, static_cast<int>(std::lround(note.size * kLoveFontScale)));
        line << "text " << size << ' ' << note.x << ' ' << note.y << ' ' << note.colour.r << ' ' << note.colour.g << ' '
             << note.colour.b << ' ' << note.colour.a << ' ' << note.text;
        lines_.push_back(line.str());
    }

    // The scene file and the export list ("<file> <texture name>" lines).
    std::string Scene() const {
        std::string out;
        for (std::size_t i = 0; i < pictures_.size(); ++i)
            out += "picture " + std::to_string(i) + " p" + std::to_string(i) + ".png\n";
        for (const std::string& line : lines_) out += line + "\n";
        return out;
    }
    std::string ExportList() const {
        std::string out;
        for (std::size_t i = 0; i < pictures_.size(); ++i)
            out += "p" + std::to_string(i) + ".png " + pictures_[i] + "\n";
        return out;
    }
    void Report(benchmark::State& state) const {
        state.counters["game_draws"] = draws_;
        state.counters["love_sprites"] = sprites_;
        state.counters["love_meshes"] = meshes_;
        state.counters["love_texts"] = texts_;
        state.counters["not_drawn_by_love"] = skipped_;
        state.counters["pictures"] = static_cast<double>(pictures_.size());
    }

private:
    // The picture of the texture (the page of an atlas or sheet rectangle, the coordinates moved into it); -1 when
    // it has no file (a render target, a picture made in memory, a rectangle stored turned).
    int PictureOf(const TS50::TTexture& texture, std::vector<Vertex>* vertices) {
        const TS50::TTexture* file = &texture;
        float rect[4];
        bool rotated = false;
        if (texture.GetSourceRect(rect, &rotated)) {
            const auto* proxy = dynamic_cast<const TS50::TProxyTexture*>(&texture);
            if (rotated || proxy == nullptr || !proxy->GetTarget()) return -1;
            file = proxy->GetTarget().get();
            for (Vertex& v : *vertices) {
                v.u = rect[0] + v.u * rect[2];
                v.v = rect[1] + v.v * rect[3];
            }
        }
        std::string name = file->GetName().CStr();
        if (name.empty() || file->IsRenderTarget()) return -1;
        auto found = pictureIndex_.find(name);
        if (found != pictureIndex_.end()) return found->second;
        pictures_.push_back(name);
        return pictureIndex_[name] = static_cast<int>(pictures_.size()) - 1;
    }

    // Blend mode and clip lines when they change.
    void State(const TS50::TDrawNote& note) {
        const int blend = note.effect->GetBlendMode();
        if (blend != blend_) {
            blend_ = blend;
            lines_.push_back("blend " + std::to_string(blend));
        }
        const TS50::TRect clip = note.clip;
        // No clip rectangle (an empty one) clips nothing.
        std::string text = clip.right <= clip.left || clip.bottom <= clip.top
                               ? std::string("scissor none")
                               : "scissor " + std::to_string(clip.left) + ' ' + std::to_string(clip.top) + ' ' +
                                     std::to_string(clip.right - clip.left) + ' ' +
                                     std::to_string(clip.bottom - clip.top);
        if (text != clip_) {
            clip_ = text;
            lines_.push_back(text);
        }
    }

    // An axis-aligned quad of one colour whose texture coordinates follow its corners: its rectangle and theirs.
    static bool Upright(const std::vector<Vertex>& q, float* x0, float* y0, float* x1, float* y1, float* u0, float* v0,
                        float* u1, float* v1) {
        if (q[1].color != q[0].color || q[2].color != q[0].color || q[3].color != q[0].color) return false;
        if (!(q[0].y == q[1].y && q[1].x == q[2].x && q[2].y == q[3].y && q[3].x == q[0].x)) return false;
        if (!(q[0].v == q[1].v && q[1].u == q[2].u && q[2].v == q[3].v && q[3].u == q[0].u)) return false;
        *x0 = q[0].x, *y0 = q[0].y, *x1 = q[2].x, *y1 = q[2].y;
        *u0 = q[0].u, *v0 = q[0].v, *u1 = q[2].u, *v1 = q[2].v;
        if (*x1 < *x0) std::swap(*x0, *x1), std::swap(*u0, *u1);
        if (*y1 < *y0) std::swap(*y0, *y1), std::swap(*v0, *v1);
        return *x1 > *x0 && *y1 > *y0;
    }

    static std::string Color(std::uint32_t argb) {
        char text[48];
        std::snprintf(text, sizeof text, "%.4f %.4f %.4f %.4f", (argb >> 16 & 0xFF) / 255.0, (argb >> 8 & 0xFF) / 255.0,
                      (argb & 0xFF) / 255.0, (argb >> 24) / 255.0);
        return text;
    }

    std::vector<std::string> lines_, pictures_;
    std::map<std::string, int> pictureIndex_;
    int inText_ = 0, blend_ = -1;
    std::string clip_;
    double draws_ = 0, sprites_ = 0, meshes_ = 0, texts_ = 0, skipped_ = 0;
};

// The game's own frames: one tick, the frame drawn and finished.
class GameVariant final : public Variant {
public:
    explicit GameVariant(GameOnGl* game) : Variant("game"), game_(game) {}
    bool TimeBlock(Pacing, int frames, std::vector<double>* milliseconds) override {
        game_->Frame();
        for (int i = 0; i < frames; ++i) {
            const auto start = std::chrono::steady_clock::now();
            game_->Frame();
            milliseconds->push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        }
        return true;
    }

private:
    GameOnGl* game_;
};

bool RunTool(const std::vector<std::string>& argv) {
    std::string command;
    for (const std::string& a : argv) command += "'" + a + "' ";
    command += "2>/dev/null";
    return std::system(command.c_str()) == 0;
}

// Scene 12, or scene 11 with the code puzzle open.
void BM_GameFrameAgainstLove(benchmark::State& state) {
    const bool puzzle = state.range(0) != 0;
    state.SetLabel(puzzle ? "scene 11, code puzzle open" : "scene 12");
    GameOnGl game(puzzle ? "11" : "12");
    if (!game.Ready()) {
        state.SkipWithError("the game window could not be made");
        return;
    }
    if (puzzle) {
        Brassmoor::MinigameArgs args;
        args.name = "11code";
        args.code = 713;
        game.Game().OpenMinigame("MinigameCode", args);
        for (int i = 0; i < 200 && (i < 10 || !TS50::TLoader::GetInstance()->IsIdle()); ++i) game.Frame();
        if (!game.Game().GetMinigame()) {
            state.SkipWithError("the puzzle did not open");
            return;
        }
    }
    // The draw list of one frame, its pictures exported beside it.
    DrawList list;
    TS50::SetDrawWatcher(&list);
    game.Frame();
    TS50::SetDrawWatcher(nullptr);
    host_test::TempFolder temp;
    if (temp.path().empty()) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const fs::path folder = temp.path();
    std::ofstream(folder / "scene.txt") << list.Scene();
    std::ofstream(folder / "export.txt") << list.ExportList();
    if (!RunTool({BRASSMOOR_PICTURE_EXPORT, BRASSMOOR_STAGED, (folder / "export.txt").string(), folder.string()})) {
        state.SkipWithError("tool_pictureexport could not export every picture");
    } else {
        std::vector<std::unique_ptr<Variant>> variants;
        variants.push_back(std::make_unique<GameVariant>(&game));
        auto love = std::make_unique<LoveVariant>(
            "love", std::vector<std::string>{"scene", folder.string(), kFontFile, (folder / "love.png").string()});
        if (!love->Ready()) {
            state.SkipWithError("LÖVE is not installed or cannot start");
        } else {
            variants.push_back(std::move(love));
            RunInterleaved(state, variants);
            list.Report(state);
        }
    }
    // BENCH_KEEP_SCENE=1 keeps the folder (the draw list, the pictures and LÖVE's picture of its frame) to look at.
    const char* keep = std::getenv("BENCH_KEEP_SCENE");
    if (keep != nullptr && std::string(keep) == "1") {
        const std::vector<std::uint32_t> pixels = game.Screenshot();
        if (!pixels.empty())
            std::ofstream(folder / "game.png", std::ios::binary) << pngwrite::EncodeArgb(1024, 768, pixels.data());
        state.SetLabel(state.range(0) != 0 ? "scene 11, code puzzle open, kept in " + folder.string()
                                           : "scene 12, kept in " + folder.string());
        temp.Keep();
    }
}
// The second argument is the pacing the shared timing reads: each frame finished.
BENCHMARK(BM_GameFrameAgainstLove)
    ->ArgNames({"puzzle", "paced"})
    ->Args({0, kBracketed})
    ->Args({1, kBracketed})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(kRounds * 3);

}  // namespace
