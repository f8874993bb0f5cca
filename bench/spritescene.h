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
#include <random>
#include <vector>

#include "host/gl/framepacer.h"
#include "host/gl/functions.h"
#include "host/video/glwindow.h"

namespace spritescene {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprites = 2000;
constexpr int kSize = 64;
constexpr std::uint32_t kSpriteColor = 0xC0FFFFFFu;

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

// Two triangles per sprite.
inline std::vector<Vertex> MakeSprites(int count) {
    std::vector<Vertex> vertices;
    vertices.reserve(static_cast<std::size_t>(count) * 6);
    for (const auto& corner : SpriteCorners(count)) {
        const float x0 = corner.first, y0 = corner.second, x1 = x0 + kSize, y1 = y0 + kSize;
        const Vertex corners[4] = {{x0, y0, 0.5f, 1, kSpriteColor, 0, 0},
                                   {x1, y0, 0.5f, 1, kSpriteColor, 1, 0},
                                   {x1, y1, 0.5f, 1, kSpriteColor, 1, 1},
                                   {x0, y1, 0.5f, 1, kSpriteColor, 0, 1}};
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

// The arguments every GL variant takes: sprite count, pacing and texture filter.
enum Pacing { kBracketed = 0, kPaced = 1 };
inline int Sprites(const benchmark::State& state) { return static_cast<int>(state.range(0)); }
inline Pacing PacingOf(const benchmark::State& state) { return static_cast<Pacing>(state.range(1)); }
inline bool Linear(const benchmark::State& state) { return state.range(2) != 0; }

// 2,000 and 10,000 sprites, each bracketed and paced, point-sampled (the sprites sit texel on pixel); then 2,000
// bracketed and linearly filtered.
inline void SceneArgs(benchmark::internal::Benchmark* b) {
    b->ArgNames({"sprites", "paced", "linear"});
    for (int sprites : {kSprites, 10000}) {
        for (int paced : {kBracketed, kPaced}) b->Args({sprites, paced, 0});
    }
    b->Args({kSprites, kBracketed, 1});
    b->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(1.5);
}

// What a player meets: the median, 99th percentile and longest frame, in milliseconds.
inline void ReportFrameTimes(benchmark::State& state, std::vector<double> milliseconds) {
    if (milliseconds.empty()) return;
    std::sort(milliseconds.begin(), milliseconds.end());
    const std::size_t n = milliseconds.size();
    state.counters["median_ms"] = milliseconds[n / 2];
    state.counters["p99_ms"] = milliseconds[std::min(n - 1, static_cast<std::size_t>(std::ceil(n * 0.99)) - 1)];
    state.counters["max_ms"] = milliseconds.back();
}

// Times frames. Bracketed: the renderer is idle when the clock starts and has finished the frame when the clock
// is read (glFinish on both sides). Paced: each frame ends as the game's loop ends it, with a fence and a wait on
// the previous frame's fence, so the clock measures frame to frame with one frame in flight; a null pacer means
// the frame paces itself. The first frame is not timed: it compiles programs and uploads the texture.
template <typename Frame>
void TimeFrames(benchmark::State& state, void (*finish)(), host::gl::FramePacer* pacer, Frame&& frame) {
    const Pacing pacing = PacingOf(state);
    auto end = [&] {
        if (pacing == kBracketed) {
            finish();
        } else if (pacer != nullptr) {
            pacer->FrameSubmitted();
        }
    };
    frame();
    end();
    std::vector<double> milliseconds;
    for (auto _ : state) {
        if (pacing == kBracketed) finish();
        const auto start = std::chrono::steady_clock::now();
        frame();
        end();
        const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
        state.SetIterationTime(seconds.count());
        milliseconds.push_back(seconds.count() * 1000.0);
    }
    ReportFrameTimes(state, std::move(milliseconds));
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

// How a plain GL program sets the scene up. The yardstick is what a first GL program does: a window with SDL's
// default 16-bit depth buffer, a sized texture, the whole scene in one draw. The fast path meets what Mesa's
// software renderer needs for its linear rasteriser: no depth buffer, unsized RGBA storage from BGRA data with
// clamped addressing, and draws of whole quads within 4,092 vertices.
struct PlainSetup {
    int depthBits;
    GLint internalFormat;
    GLint wrap;
    int verticesPerDraw;  // 0: one draw
};
constexpr PlainSetup kYardstick{16, GL_RGBA8, GL_REPEAT, 0};
constexpr PlainSetup kFastPath{0, GL_RGBA, GL_CLAMP_TO_EDGE, 682 * 6};

// The scene through a plain GL program: each frame is cleared, drawn, swapped, and then finished or paced.
inline void RunPlainGl(benchmark::State& state, const PlainSetup& setup) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto window = host::video::GlWindow::Open("bench", kWidth, kHeight, true, true, setup.depthBits);
    host::gl::Functions gl;
    if (!window || !LoadGl(&gl, *window)) {
        state.SkipWithError("no GL context");
        return;
    }
    window->SetSwapInterval(0);
    auto compile = [&](GLenum kind, const char* source) {
        GLuint shader = gl.CreateShader(kind);
        gl.ShaderSource(shader, 1, &source, nullptr);
        gl.CompileShader(shader);
        return shader;
    };
    GLuint program = gl.CreateProgram();
    GLuint vertexShader = compile(GL_VERTEX_SHADER, kVertexSource);
    GLuint fragmentShader = compile(GL_FRAGMENT_SHADER, kFragmentSource);
    gl.AttachShader(program, vertexShader);
    gl.AttachShader(program, fragmentShader);
    gl.LinkProgram(program);
    gl.DeleteShader(vertexShader);
    gl.DeleteShader(fragmentShader);
    gl.UseProgram(program);
    GLuint vao, buffer, texture;
    gl.GenVertexArrays(1, &vao);
    gl.BindVertexArray(vao);
    gl.GenBuffers(1, &buffer);
    gl.BindBuffer(GL_ARRAY_BUFFER, buffer);
    gl.VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), nullptr);
    gl.VertexAttribPointer(1, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex), reinterpret_cast<void*>(16));
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(20));
    for (GLuint i = 0; i < 3; ++i) gl.EnableVertexAttribArray(i);
    const auto texels = MakeTexels();
    gl.GenTextures(1, &texture);
    gl.BindTexture(GL_TEXTURE_2D, texture);
    gl.TexImage2D(GL_TEXTURE_2D, 0, setup.internalFormat, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    const GLint filter = Linear(state) ? GL_LINEAR : GL_NEAREST;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, setup.wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, setup.wrap);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Viewport(0, 0, kWidth, kHeight);
    const auto vertices = MakeSprites(Sprites(state));
    const GLsizei total = static_cast<GLsizei>(vertices.size());
    const GLsizei perDraw = setup.verticesPerDraw > 0 ? setup.verticesPerDraw : total;
    host::gl::FramePacer pacer(gl);
    auto frame = [&] {
        gl.ClearColor(0.125f, 0.25f, 0.375f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                      GL_STREAM_DRAW);
        for (GLsizei first = 0; first < total; first += perDraw) {
            gl.DrawArrays(GL_TRIANGLES, first, std::min(perDraw, total - first));
        }
        window->SwapBuffers();
    };
    TimeFrames(state, gl.Finish, &pacer, frame);
    pacer.Forget();
    gl.DeleteTextures(1, &texture);
    gl.DeleteBuffers(1, &buffer);
    gl.DeleteVertexArrays(1, &vao);
    gl.DeleteProgram(program);
}

}  // namespace spritescene
