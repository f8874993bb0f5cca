// The sprite scene shared by the sprite benchmarks: alpha-blended 64x64 sprites from one texture on a 1024x768
// back buffer (2,000 of them unless a benchmark says otherwise), the plain GL programs that draw it with no engine
// code as yardsticks, and the frame timing every variant shares.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "host/gl/framepacer.h"
#include "host/gl/functions.h"
#include "host/video/glwindow.h"

namespace spritescene {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprites = 2000;
constexpr int kSize = 64;
constexpr std::uint32_t kSpriteColor = 0xC0FFFFFFu;  // translucent: the texture times a colour
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;        // the texture as it is

// The pre-transformed vertex of the device (x, y, z, rhw, colour, u, v).
struct Vertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};

// Top-left corners of the sprites, the same every run.
inline std::vector<std::pair<float, float>> SpriteCorners(int count) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(0, kWidth - kSize), y(0, kHeight - kSize);
    std::vector<std::pair<float, float>> corners;
    corners.reserve(count);
    for (int i = 0; i < count; ++i) {
        const float x0 = static_cast<float>(x(random));
        corners.emplace_back(x0, static_cast<float>(y(random)));
    }
    return corners;
}

// Two triangles per sprite, of the colour given.
inline std::vector<Vertex> MakeSprites(int count, std::uint32_t color = kSpriteColor) {
    std::vector<Vertex> vertices;
    vertices.reserve(static_cast<std::size_t>(count) * 6);
    for (const auto& corner : SpriteCorners(count)) {
        const float x0 = corner.first, y0 = corner.second, x1 = x0 + kSize, y1 = y0 + kSize;
        const Vertex corners[4] = {{x0, y0, 0.5f, 1, color, 0, 0},
                                   {x1, y0, 0.5f, 1, color, 1, 0},
                                   {x1, y1, 0.5f, 1, color, 1, 1},
                                   {x0, y1, 0.5f, 1, color, 0, 1}};
        for (int index : {0, 1, 2, 0, 2, 3}) vertices.push_back(corners[index]);
    }
    return vertices;
}

// 0xAARRGGBB texels with an alpha ramp, so blending does real work.
inline std::vector<std::uint32_t> MakeTexels() {
    std::vector<std::uint32_t> texels(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const std::uint32_t alpha = static_cast<std::uint32_t>((x + y) * 2) & 0xFF;
            texels[y * kSize + x] = alpha << 24 | static_cast<std::uint32_t>(x * 4) << 16 | 0x8040u;
        }
    }
    return texels;
}

// The arguments every scene takes: sprite count, pacing and texture filter.
enum Pacing { kBracketed = 0, kPaced = 1 };
inline int Sprites(const benchmark::State& state) { return static_cast<int>(state.range(0)); }
inline Pacing PacingOf(const benchmark::State& state) { return static_cast<Pacing>(state.range(1)); }
inline bool Linear(const benchmark::State& state) { return state.range(2) != 0; }

// Variants of a scene take turns in blocks of frames, the order turning each round, so that the machine's load
// drifting during a run weighs on all of them alike.
constexpr int kRounds = 12;
constexpr int kBlockFrames = 10;

// 2,000 and 10,000 sprites, each bracketed and paced, point-sampled (the sprites sit texel on pixel); then 2,000
// bracketed and linearly filtered. Each iteration is one round.
inline void SceneArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"sprites", "paced", "linear"});
    for (int sprites : {kSprites, 10000}) {
        for (int paced : {kBracketed, kPaced}) b->Args({sprites, paced, 0});
    }
    b->Args({kSprites, kBracketed, 1});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(kRounds);
}

// What a player meets: the median, 99th percentile and longest frame, in milliseconds, as counters named after
// the variant. Returns the median.
inline double ReportFrameTimes(benchmark::State& state, const std::string& name, std::vector<double> milliseconds) {
    if (milliseconds.empty()) return 0.0;
    std::sort(milliseconds.begin(), milliseconds.end());
    const std::size_t n = milliseconds.size();
    state.counters[name + "_median_ms"] = milliseconds[n / 2];
    state.counters[name + "_p99_ms"] = milliseconds[std::min(n - 1, static_cast<std::size_t>(std::ceil(n * 0.99)) - 1)];
    state.counters[name + "_max_ms"] = milliseconds.back();
    return milliseconds[n / 2];
}

// One way of drawing the scene, ready to be timed a block of frames at a time.
class Variant {
public:
    explicit Variant(std::string name) : name_(std::move(name)) {}
    virtual ~Variant() = default;
    const std::string& Name() const { return name_; }
    // Draws an untimed frame, then times frames, appending each one's milliseconds; leaves nothing in flight, so
    // that the next variant's block starts on an idle renderer. False when the variant cannot draw.
    virtual bool TimeBlock(Pacing pacing, int frames, std::vector<double>* milliseconds) = 0;

private:
    std::string name_;
};

// Times a block of frames on the current GL context. Bracketed: the renderer is idle when the clock starts and
// has finished the frame when the clock is read (glFinish on both sides). Paced: each frame ends as the game's
// loop ends it, with a fence and a wait on the previous frame's fence, so the clock measures frame to frame with
// one frame in flight; a null pacer means the frame paces itself.
template <typename Frame>
void TimeGlBlock(Pacing pacing, int frames, void (*finish)(), host::gl::FramePacer* pacer, Frame&& frame,
                 std::vector<double>* milliseconds) {
    auto end = [&] {
        if (pacing == kBracketed) {
            finish();
        } else if (pacer != nullptr) {
            pacer->FrameSubmitted();
        }
    };
    finish();
    frame();
    end();
    for (int i = 0; i < frames; ++i) {
        if (pacing == kBracketed) finish();
        const auto start = std::chrono::steady_clock::now();
        frame();
        end();
        const std::chrono::duration<double, std::milli> elapsed = std::chrono::steady_clock::now() - start;
        milliseconds->push_back(elapsed.count());
    }
    finish();
}

// Runs the variants interleaved, one round per iteration, and reports each one's frame times and the ratio of
// the first one's median to each other's. The iteration time is the first variant's mean frame in that round.
inline void RunInterleaved(benchmark::State& state, const std::vector<std::unique_ptr<Variant>>& variants) {
    std::vector<std::vector<double>> milliseconds(variants.size());
    std::size_t round = 0;
    for (auto _ : state) {
        for (std::size_t k = 0; k < variants.size(); ++k) {
            const std::size_t i = (round + k) % variants.size();
            if (!variants[i]->TimeBlock(PacingOf(state), kBlockFrames, &milliseconds[i])) {
                state.SkipWithError((variants[i]->Name() + " cannot draw").c_str());
                return;
            }
        }
        double sum = 0.0;
        for (auto it = milliseconds[0].end() - kBlockFrames; it != milliseconds[0].end(); ++it) sum += *it;
        state.SetIterationTime(sum / kBlockFrames / 1000.0);
        ++round;
    }
    std::vector<double> medians;
    for (std::size_t i = 0; i < variants.size(); ++i) {
        medians.push_back(ReportFrameTimes(state, variants[i]->Name(), std::move(milliseconds[i])));
    }
    for (std::size_t i = 1; i < variants.size(); ++i) {
        if (medians[i] > 0.0) {
            state.counters[variants[0]->Name() + "_per_" + variants[i]->Name()] = medians[0] / medians[i];
        }
    }
}

inline bool LoadGl(host::gl::Functions* gl, host::DeviceWindow& window) {
    return gl->Load([](void* w, const char* name) { return static_cast<host::DeviceWindow*>(w)->GetProcAddress(name); },
                    &window);
}

inline const char* const kVertexSource = R"(#version 330 core
layout(location = 0) in vec4 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aTexCoord;
out vec4 vColor;
out vec2 vTexCoord;
void main() {
    vColor = aColor;
    vTexCoord = aTexCoord;
    gl_Position = vec4(aPosition.x / 512.0 - 1.0, 1.0 - aPosition.y / 384.0, 0.0, 1.0);
}
)";

inline const char* const kFragmentSource = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vTexCoord) * vColor; }
)";

inline const char* const kTextureAloneSource = R"(#version 330 core
in vec2 vTexCoord;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vTexCoord); }
)";

// How a plain GL program sets the scene up. The yardstick is what a first GL program does: a window with SDL's
// default 16-bit depth buffer, a sized texture, the whole scene in one draw. The fast path meets what Mesa's
// software renderer needs for its linear rasteriser: no depth buffer, unsized RGBA storage from BGRA data with
// clamped addressing, draws of whole quads within 4,092 vertices, and white sprites drawn by a program that only
// samples the texture (which the software renderer runs about twice as fast as one that also multiplies).
struct PlainSetup {
    int depthBits;
    GLint internalFormat;
    GLint wrap;
    int verticesPerDraw;  // 0: one draw
    bool textureAloneWhenWhite;
};
constexpr PlainSetup kYardstick{16, GL_RGBA8, GL_REPEAT, 0, false};
constexpr PlainSetup kFastPath{0, GL_RGBA, GL_CLAMP_TO_EDGE, 682 * 6, true};

// The scene through a plain GL program on a window of its own: each frame is cleared, drawn, swapped, and then
// finished or paced.
class PlainGlVariant final : public Variant {
public:
    PlainGlVariant(std::string name, const PlainSetup& setup, int sprites, bool linear,
                   std::uint32_t color = kSpriteColor)
        : Variant(std::move(name)), vertices_(MakeSprites(sprites, color)) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window_ = host::video::GlWindow::Open("bench", kWidth, kHeight, true, true, setup.depthBits);
        if (!window_ || !LoadGl(&gl_, *window_)) {
            window_.reset();
            return;
        }
        window_->SetSwapInterval(0);
        auto compile = [&](GLenum kind, const char* source) {
            GLuint shader = gl_.CreateShader(kind);
            gl_.ShaderSource(shader, 1, &source, nullptr);
            gl_.CompileShader(shader);
            return shader;
        };
        program_ = gl_.CreateProgram();
        GLuint vertexShader = compile(GL_VERTEX_SHADER, kVertexSource);
        const bool alone = setup.textureAloneWhenWhite && color == kWhite;
        GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, alone ? kTextureAloneSource : kFragmentSource);
        gl_.AttachShader(program_, vertexShader);
        gl_.AttachShader(program_, fragmentShader);
        gl_.LinkProgram(program_);
        gl_.DeleteShader(vertexShader);
        gl_.DeleteShader(fragmentShader);
        gl_.UseProgram(program_);
        gl_.GenVertexArrays(1, &vao_);
        gl_.BindVertexArray(vao_);
        gl_.GenBuffers(1, &buffer_);
        gl_.BindBuffer(GL_ARRAY_BUFFER, buffer_);
        gl_.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
        gl_.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
        gl_.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(20));
        for (GLuint i = 0; i < 3; ++i) gl_.EnableVertexAttribArray(i);
        const auto texels = MakeTexels();
        gl_.GenTextures(1, &texture_);
        gl_.BindTexture(GL_TEXTURE_2D, texture_);
        gl_.TexImage2D(GL_TEXTURE_2D, 0, setup.internalFormat, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                       texels.data());
        const GLint filter = linear ? GL_LINEAR : GL_NEAREST;
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, setup.wrap);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, setup.wrap);
        gl_.Enable(GL_BLEND);
        gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        gl_.Viewport(0, 0, kWidth, kHeight);
        const auto total = static_cast<GLsizei>(vertices_.size());
        perDraw_ = setup.verticesPerDraw > 0 ? setup.verticesPerDraw : total;
        pacer_ = std::make_unique<host::gl::FramePacer>(gl_);
    }
    ~PlainGlVariant() override {
        if (!window_) return;
        window_->MakeCurrent();
        pacer_.reset();
        gl_.DeleteTextures(1, &texture_);
        gl_.DeleteBuffers(1, &buffer_);
        gl_.DeleteVertexArrays(1, &vao_);
        gl_.DeleteProgram(program_);
    }

    bool TimeBlock(Pacing pacing, int frames, std::vector<double>* milliseconds) override {
        if (!window_ || !window_->MakeCurrent()) return false;
        const auto total = static_cast<GLsizei>(vertices_.size());
        auto frame = [&] {
            gl_.ClearColor(0.125f, 0.25f, 0.375f, 1.0f);
            gl_.Clear(GL_COLOR_BUFFER_BIT);
            gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                           vertices_.data(), GL_STREAM_DRAW);
            for (GLsizei first = 0; first < total; first += perDraw_) {
                gl_.DrawArrays(GL_TRIANGLES, first, std::min(perDraw_, total - first));
            }
            window_->SwapBuffers();
        };
        TimeGlBlock(pacing, frames, gl_.Finish, pacer_.get(), frame, milliseconds);
        return true;
    }

private:
    std::vector<Vertex> vertices_;
    std::unique_ptr<host::video::GlWindow> window_;
    host::gl::Functions gl_;
    std::unique_ptr<host::gl::FramePacer> pacer_;
    GLuint program_ = 0, vao_ = 0, buffer_ = 0, texture_ = 0;
    GLsizei perDraw_ = 0;
};

}  // namespace spritescene
