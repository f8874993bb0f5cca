// The sprite scene shared by the sprite benchmarks: 2,000 alpha-blended 64x64 sprites from one texture on a
// 1024x768 back buffer, and the plain GL program that draws it with no engine code, as the yardstick.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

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
inline std::vector<std::pair<float, float>> SpriteCorners() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(0, kWidth - kSize), y(0, kHeight - kSize);
    std::vector<std::pair<float, float>> corners;
    corners.reserve(kSprites);
    for (int i = 0; i < kSprites; ++i) {
        const float x0 = static_cast<float>(x(random));
        corners.emplace_back(x0, static_cast<float>(y(random)));
    }
    return corners;
}

// Two triangles per sprite.
inline std::vector<Vertex> MakeSprites() {
    std::vector<Vertex> vertices;
    vertices.reserve(kSprites * 6);
    for (const auto& corner : SpriteCorners()) {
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

// The scene through a plain GL program; each frame is cleared, drawn in one call, swapped and finished. One
// frame is drawn before timing starts, so shader compilation is not counted. The benchmark's argument picks the
// texture filter: 0 nearest, 1 linear.
inline void RunPlainGl(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto window = host::video::GlWindow::Open("bench", kWidth, kHeight, true, true);
    host::gl::Functions gl;
    if (!window ||
        !gl.Load([](void* w, const char* name) { return static_cast<host::video::GlWindow*>(w)->GetProcAddress(name); },
                 window.get())) {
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
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    const GLint filter = state.range(0) != 0 ? GL_LINEAR : GL_NEAREST;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Viewport(0, 0, kWidth, kHeight);
    const auto vertices = MakeSprites();
    auto frame = [&] {
        gl.ClearColor(0.125f, 0.25f, 0.375f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                      GL_STREAM_DRAW);
        gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        window->SwapBuffers();
        gl.Finish();
    };
    frame();
    for (auto _ : state) frame();
    gl.DeleteTextures(1, &texture);
    gl.DeleteBuffers(1, &buffer);
    gl.DeleteVertexArrays(1, &vao);
    gl.DeleteProgram(program);
}

}  // namespace spritescene
