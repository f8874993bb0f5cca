// The window manager's draw pass on the recording device: which windows reach the device, in which order.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/vertexset.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "host/d3d9/direct3d.h"
#include "host/d3d9/recordingdevice.h"
#include "platform/render/dxrendererimpl.h"
#include "tests/platform/render/rendertest.h"
#include "tests/support/devicerenderhost.h"
#include "tests/support/startrenderer.h"

namespace TS50::testing {
namespace {

constexpr int kWindowDrawWidth = 800, kWindowDrawHeight = 600;

// Draws its own number of quads in one batch, so that the primitive count of a recorded draw names the window.
void DrawQuads(int quads, const TRect& client) {
    TRenderer* renderer = TRenderer::Instance();
    ASSERT_TRUE(renderer->Begin2d());
    renderer->Get2dEffect()->SetTexture(nullptr);
    // Each quad is a fan of two triangles, and all of them must reach the device in one
    // DrawPrimitiveUP for DrawFrame to read the window from the count: 3 quads arrive as 6
    // primitives.
    for (int i = 0; i < quads; ++i) {
        TVertexColored quad[4];
        MakeQuad(quad, 0, 0, static_cast<float>(client.right), static_cast<float>(client.bottom), TColor(1, 1, 1, 1));
        TVertexSet set;
        set.InitKind2(quad, 4);
        renderer->DrawVertices(kPrimTriangleFan, set);
    }
    renderer->End2d();
}

// Gives a plain window and a modal dialog the same Draw, so DrawFrame can recognise either by the
// quad count fixed at construction.
template <class Base>
class Quads : public Base {
public:
    explicit Quads(int quads) : mQuads(quads) {}
    void Draw() override { DrawQuads(mQuads, Base::GetClientRect()); }

private:
    int mQuads;
};
using QuadWindow = Quads<TWindow>;
using QuadDialog = Quads<TModalWindow>;

// The screen (which fills itself with one quad), a full-screen dialog "middle" with a child, a smaller dialog "top"
// with a child on it, and a top-level window "cursor" above everything.
class WindowDrawTest : public ::testing::Test {
protected:
    // Each step leans on the one before: the host wraps the device, the renderer starts on the
    // installed host, and the windows come last.
    void SetUp() override {
        d3d_ = host::Direct3DCreate9();
        host::D3DPRESENT_PARAMETERS params;
        params.BackBufferWidth = kWindowDrawWidth;
        params.BackBufferHeight = kWindowDrawHeight;
        device_ = host::RecordingDevice::Create(d3d_->GetAdapter(), params);
        ASSERT_NE(device_, nullptr);
        host_ = std::make_unique<DeviceRenderHost>(d3d_, device_);
        host_->Install();
        InstallDxRenderer();
        // As the display mode does: the whole screen is the clip.
        StartRenderer(kWindowDrawWidth, kWindowDrawHeight)
            ->PushClipRect(TRect(0, 0, kWindowDrawWidth, kWindowDrawHeight));
        manager_ = std::make_unique<TWindowManager>();
        manager_->SetScreen(kWindowDrawWidth, kWindowDrawHeight);

        // Numbers follow the order of creation: middle 2, middle.child 3, top 4, top.child 5 and
        // cursor 6. A cover that a test adds gets 7.
        middle_ = Push("middle", TRect(0, 0, kWindowDrawWidth, kWindowDrawHeight));
        Add(middle_, "middle.child", TRect(50, 50, 150, 150));
        top_ = Push("top", TRect(200, 150, 600, 450));
        Add(top_, "top.child", TRect(10, 10, 110, 110));
        auto* cursor = new QuadWindow(Number("cursor"));
        cursor->SetSize(16, 16);
        manager_->AddTopLevelWindow(cursor);
    }
    // The manager goes while the renderer still exists, the renderer while the host is still
    // installed, and the device only after the host built on it. The device is null if SetUp
    // stopped at its assertion.
    void TearDown() override {
        manager_.reset();
        TRenderer::DestroyInstance();
        host_.reset();
        if (device_) device_->Release();
        d3d_->Release();
    }

    // Registers a name and returns its quad count, which is its index in names_ plus 2: the first
    // name has index 0 and draws 2 quads. DrawFrame reverses this, so names must never be removed
    // or reordered.
    int Number(const std::string& name) {
        names_.push_back(name);
        return static_cast<int>(names_.size()) + 1;  // one quad is the screen's
    }
    QuadDialog* Push(const std::string& name, const TRect& r) {
        auto* dialog = new QuadDialog(Number(name));
        dialog->SetName(name.c_str());
        // The push has to come before the placing, since it gives the dialog the parent whose
        // screen position is subtracted below. For "top" that parent is "middle" at (0, 0), so it
        // stays at (200, 150) with a size of 400 by 300.
        manager_->PushModal(dialog);
        // Modal windows lie in the one below: place them in screen coordinates.
        const TRect below = dialog->GetParent()->GetScreenRect();
        dialog->SetPosition(r.left - below.left, r.top - below.top);
        dialog->SetSize(r.right - r.left, r.bottom - r.top);
        return dialog;
    }
    // Unlike Push, this takes the rectangle relative to the parent and uses its corner unchanged.
    QuadWindow* Add(TWindow* parent, const std::string& name, const TRect& r) {
        auto* window = new QuadWindow(Number(name));
        window->SetName(name.c_str());
        parent->AddChild(window, false);
        window->SetPosition(r.left, r.top);
        window->SetSize(r.right - r.left, r.bottom - r.top);
        return window;
    }

    // One frame of the window manager; the windows whose draws reached the device, in order.
    std::vector<std::string> DrawFrame() {
        // Clearing the calls keeps earlier frames out of the list, as some tests draw several.
        device_->SetRecording(true);
        device_->ClearCalls();
        EXPECT_TRUE(manager_->Draw());
        device_->SetRecording(false);
        std::vector<std::string> drawn;
        for (const host::DeviceCall& call : device_->Calls()) {
            if (call.name != "DrawPrimitiveUP") continue;
            char type[64] = {};
            unsigned primitives = 0;
            // The type is read only to get past it to the count; 63 characters and the terminator
            // fill the buffer exactly. A call that can't be parsed stays in the list with a
            // question mark, so the comparison fails instead of missing a draw.
            if (std::sscanf(call.text.c_str(), "%63[^,], %u", type, &primitives) != 2) {
                drawn.push_back("? " + call.text);
                continue;
            }
            // Two triangles make a quad: 6 primitives are 3 quads, and index 3 - 2 = 1 is
            // "middle.child".
            const unsigned quads = primitives / 2;
            if (quads == 1) {
                drawn.push_back("screen");
            } else if (quads - 2 < names_.size()) {
                drawn.push_back(names_[quads - 2]);
            } else {
                drawn.push_back("? " + call.text);
            }
        }
        return drawn;
    }

    // TearDown releases these two by hand, after the smart pointers below have been reset.
    host::Direct3D9* d3d_ = nullptr;
    host::RecordingDevice* device_ = nullptr;
    std::unique_ptr<DeviceRenderHost> host_;
    std::unique_ptr<TWindowManager> manager_;
    // Borrowed pointers to dialogs handed to the manager; nothing in the fixture deletes them.
    QuadDialog* middle_ = nullptr;
    QuadDialog* top_ = nullptr;
    std::vector<std::string> names_;
};

using Drawn = std::vector<std::string>;

// Each dialog is followed by its own child before the next dialog up the stack.
TEST_F(WindowDrawTest, TheStackIsDrawnBackToFrontThenTheTopLevelWindows) {
    EXPECT_EQ(DrawFrame(), (Drawn{"screen", "middle", "middle.child", "top", "top.child", "cursor"}));
}

// Where a cover window lies and whether it is opaque decides where the modal drawing starts.
struct CoverCase {
    // Doubles as the test's name, so it must stay unique once its punctuation and spaces become
    // underscores.
    const char* what;
    // "top" picks the top dialog; any other text picks the middle one.
    const char* dialog;  // the cover's parent
    TRect rect;          // in that dialog's client coordinates
    bool opaque;
    Drawn drawn;
};

class WindowCoverTest : public WindowDrawTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(WindowCoverTest, OnlyAnOpaqueFullScreenCoverHidesTheModalsBelow) {
    const CoverCase& c = GetParam();
    // Added after the dialog's existing child, so it is drawn after it.
    QuadWindow* cover = Add(std::string(c.dialog) == "top" ? top_ : middle_, "cover", c.rect);
    if (c.opaque) cover->SetFlags(cover->GetFlags() | kWindowOpaque);
    EXPECT_EQ(DrawFrame(), c.drawn) << c.what;
}

// A cover that counts drops only what lies below its dialog: the first case loses "screen", yet
// "middle" and its child are still drawn. The third case is one row short of the screen, 599 of
// 600, and hides nothing.
INSTANTIATE_TEST_SUITE_P(
    Covers, WindowCoverTest,
    ::testing::Values(CoverCase{"opaque and full screen", "middle", TRect(0, 0, kWindowDrawWidth, kWindowDrawHeight),
                                true, Drawn{"middle", "middle.child", "cover", "top", "top.child", "cursor"}},
                      CoverCase{"not opaque", "middle", TRect(0, 0, kWindowDrawWidth, kWindowDrawHeight), false,
                                Drawn{"screen", "middle", "middle.child", "cover", "top", "top.child", "cursor"}},
                      CoverCase{"opaque, part of the screen", "middle",
                                TRect(0, 0, kWindowDrawWidth, kWindowDrawHeight - 1), true,
                                Drawn{"screen", "middle", "middle.child", "cover", "top", "top.child", "cursor"}},
                      // The top dialog is covered, but it does not cover the screen.
                      CoverCase{"opaque over a small dialog", "top", TRect(0, 0, 400, 300), true,
                                Drawn{"screen", "middle", "middle.child", "top", "top.child", "cover", "cursor"}}),
    [](const ::testing::TestParamInfo<CoverCase>& info) {
        // GoogleTest takes only letters, digits and underscores here: "not opaque" becomes
        // "not_opaque".
        std::string name = info.param.what;
        for (char& ch : name) {
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

TEST_F(WindowDrawTest, ACoverThatGoesAwayUncoversTheStackBelow) {
    QuadWindow* cover = Add(middle_, "cover", TRect(0, 0, kWindowDrawWidth, kWindowDrawHeight));
    cover->SetFlags(cover->GetFlags() | kWindowOpaque);
    ASSERT_EQ(DrawFrame().front(), "middle");

    // Hiding leaves the opaque flag set, so this shows that an invisible cover doesn't count.
    cover->SetVisible(false);
    EXPECT_EQ(DrawFrame(), (Drawn{"screen", "middle", "middle.child", "top", "top.child", "cursor"}));

    cover->SetVisible(true);
    ASSERT_EQ(DrawFrame().front(), "middle");
    // The cover is detached first, then queued, and destroyed by DestroyPendingWindows; the
    // pointer must not be used after that.
    middle_->RemoveChild(cover);
    manager_->SafeDestroyWindow(cover);
    manager_->DestroyPendingWindows();
    EXPECT_EQ(DrawFrame(), (Drawn{"screen", "middle", "middle.child", "top", "top.child", "cursor"}));
}

TEST_F(WindowDrawTest, TopModalOnlyDrawsTheTopDialogAlone) {
    // The screen and "middle" drop out without any cover, while the cursor, being a top-level
    // window, is still drawn.
    manager_->SetTopModalOnly(true);
    EXPECT_EQ(DrawFrame(), (Drawn{"top", "top.child", "cursor"}));
}

}  // namespace
}  // namespace TS50::testing
