// 2,000 alpha-blended 64x64 sprites from one texture on a 1024x768 back buffer, one draw call per frame: through
// the Direct3D stand-in, and through a plain GL program doing the same work. On Mesa's software renderer both are
// bound by fill rate; the difference is the device's own cost.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "host/gl/functions.h"
#include "host/video/glwindow.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr int kSprites = 2000;
constexpr int kSize = 64;

struct Vertex {
    float x, y, z, rhw;
    std::uint32_t color;
    float u, v;
};

std::vector<Vertex> MakeSprites() {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> x(0, kWidth - kSize), y(0, kHeight - kSize);
    std::vector<Vertex> vertices;
    vertices.reserve(kSprites * 6);
    for (int i = 0; i < kSprites; ++i) {
        const float x0 = static_cast<float>(x(random)), y0 = static_cast<float>(y(random));
        const float x1 = x0 + kSize, y1 = y0 + kSize;
        const std::uint32_t color = 0xC0FFFFFFu;
        const Vertex corners[4] = {{x0, y0, 0.5f, 1, color, 0, 0},
                                   {x1, y0, 0.5f, 1, color, 1, 0},
                                   {x1, y1, 0.5f, 1, color, 1, 1},
                                   {x0, y1, 0.5f, 1, color, 0, 1}};
        for (int index : {0, 1, 2, 0, 2, 3}) vertices.push_back(corners[index]);
    }
    return vertices;
}

std::vector<std::uint32_t> MakeTexels() {
    std::vector<std::uint32_t> texels(kSize * kSize);
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            const std::uint32_t alpha = static_cast<std::uint32_t>((x + y) * 2) & 0xFF;
            texels[y * kSize + x] = alpha << 24 | static_cast<std::uint32_t>(x * 4) << 16 | 0x8040u;
        }
    }
    return texels;
}

void BM_DeviceSprites(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto host = host::video::VideoHost::Create("bench", {kWidth, kHeight, true, false}, true);
    if (!host) {
        state.SkipWithError("no GL device");
        return;
    }
    host::IDirect3DDevice9* device = host->Device();
    auto finish = reinterpret_cast<void (*)()>(host->Window().GetProcAddress("glFinish"));
    host::IDirect3DTexture9* texture = nullptr;
    device->CreateTexture(kSize, kSize, 1, 0, host::D3DFMT_A8R8G8B8, host::D3DPOOL_MANAGED, &texture, nullptr);
    host::D3DLOCKED_RECT locked;
    texture->LockRect(0, &locked, nullptr, 0);
    const auto texels = MakeTexels();
    for (int y = 0; y < kSize; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(locked.pBits) + y * locked.Pitch, &texels[y * kSize], kSize * 4);
    }
    texture->UnlockRect(0);
    const auto vertices = MakeSprites();
    for (auto _ : state) {
        device->Clear(0, nullptr, host::D3DCLEAR_TARGET, 0xFF204060u, 1.0f, 0);
        device->BeginScene();
        device->SetRenderState(host::D3DRS_ZENABLE, 0);
        device->SetRenderState(host::D3DRS_LIGHTING, 0);
        device->SetRenderState(host::D3DRS_ALPHABLENDENABLE, 1);
        device->SetRenderState(host::D3DRS_SRCBLEND, host::D3DBLEND_SRCALPHA);
        device->SetRenderState(host::D3DRS_DESTBLEND, host::D3DBLEND_INVSRCALPHA);
        device->SetTextureStageState(0, host::D3DTSS_ALPHAOP, host::D3DTOP_MODULATE);
        device->SetTexture(0, texture);
        device->SetFVF(host::D3DFVF_XYZRHW | host::D3DFVF_DIFFUSE | host::D3DFVF_TEX1);
        device->DrawPrimitiveUP(host::D3DPT_TRIANGLELIST, kSprites * 2, vertices.data(), sizeof(Vertex));
        device->EndScene();
        device->Present(nullptr, nullptr, nullptr, nullptr);
        finish();
    }
    device->SetTexture(0, nullptr);
    texture->Release();
}
BENCHMARK(BM_DeviceSprites)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

const char* const kVertexSource = R"(#version 330 core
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

const char* const kFragmentSource = R"(#version 330 core
in vec4 vColor;
in vec2 vTexCoord;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() { fragColor = texture(uTexture, vTexCoord) * vColor; }
)";

void BM_PlainGlSprites(benchmark::State& state) {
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
    gl.AttachShader(program, compile(GL_VERTEX_SHADER, kVertexSource));
    gl.AttachShader(program, compile(GL_FRAGMENT_SHADER, kFragmentSource));
    gl.LinkProgram(program);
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
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Viewport(0, 0, kWidth, kHeight);
    const auto vertices = MakeSprites();
    for (auto _ : state) {
        gl.ClearColor(0.125f, 0.25f, 0.375f, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
                      GL_STREAM_DRAW);
        gl.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        window->SwapBuffers();
        gl.Finish();
    }
    gl.DeleteTextures(1, &texture);
    gl.DeleteBuffers(1, &buffer);
    gl.DeleteVertexArrays(1, &vao);
    gl.DeleteProgram(program);
}
BENCHMARK(BM_PlainGlSprites)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

}  // namespace
