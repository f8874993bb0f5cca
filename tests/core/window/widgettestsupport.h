#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/window/button.h"
#include "core/window/image.h"
#include "core/window/windowscript.h"
#include "tests/core/window/windowtestsupport.h"
#include "tests/support/stubtexture.h"

namespace window_test {

// A dialog that writes every message reaching it as "<kind> <name>" (except the any-key messages of every
// release) and consumes all but close requests.
class RecordingDialog : public TModalWindow {
public:
    bool OnMessage(TMessage* message) override {
        if (message->GetKind() != TMessage::kPressAnyKey)
            messages.push_back(std::to_string(message->GetKind()) + " " + message->GetName().CStr());
        return message->GetKind() == TMessage::kCloseWindow ? TModalWindow::OnMessage(message) : true;
    }
    std::vector<std::string> messages;
};

// A texture whose pixels can be read, for masks.
class PixelTexture : public TS50::testing::StubTexture {
public:
    PixelTexture(std::uint32_t width, std::uint32_t height, std::uint32_t fill)
        : StubTexture(width, height), pixels(width * height, fill) {}
    bool Lock(std::uint32_t** out, std::int32_t* pitch, int) override {
        *out = pixels.data();
        *pitch = static_cast<std::int32_t>(mWidth);
        return true;
    }
    std::vector<std::uint32_t> pixels;
};

// A window manager with the window script and a recording dialog at (100, 100) - (500, 400) on top.
class WidgetTest : public WindowManagerTest {
protected:
    void SetUp() override {
        WindowManagerTest::SetUp();
        script_.reset(new TWindowScript());
        manager_->SetScript(static_cast<TWindowScript*>(script_.get()));
        dialog_ = new RecordingDialog();
        dialog_->SetName("dialog");
        dialog_->SetPosition(100, 100);
        dialog_->SetSize(400, 300);
        manager_->PushModal(dialog_);
    }

    // A button at (x, y) in the dialog (screen (100 + x, 100 + y)) with one 40 x 20 image per layer, made as the
    // window library's "graphics" make them.
    TButton* AddButton(TWindow* parent, const char* name, int type, int x, int y, std::uint32_t flags = 0) {
        auto* button = new TButton();
        button->SetName(name);
        button->SetType(type);
        parent->AddChild(button, true);
        const int layers = type == TButton::kPush ? 3 : 4;
        for (int i = 0; i < layers; ++i) {
            auto* image = new TImage(true);
            image->SetImage(std::make_shared<TS50::testing::StubTexture>(40, 20), 1.0f);
            image->SetName(TString::Format("image%d", i));
            button->SelectLayer(i);
            button->AddChild(image, true);
        }
        button->FitToChildren();
        button->SelectLayer(TLayeredWindow::kAllLayers);
        button->SetPosition(x, y);
        button->SetFlags(button->GetFlags() | flags);
        button->SetVisualState(TButton::kNormal);
        return button;
    }

    // The index of the one image layer shown, -1 when none or several are.
    static int ShownLayer(TButton* button) {
        int shown = -1;
        for (int i = 0; i < 4; ++i) {
            TWindow* image = button->FindChild(TString::Format("image%d", i), 1);
            if (!image || !image->HasFlag(kWindowVisible)) continue;
            if (shown >= 0) return -1;
            shown = i;
        }
        return shown;
    }

    // The event, then the messages it posted.
    void Mouse(int kind, int x, int y) {
        manager_->HandleEvent(Event(kind, x, y));
        manager_->ProcessMessages();
    }
    void Click(int x, int y) {
        Mouse(kEventMouseMove, x, y);
        Mouse(kEventLeftButtonDown, x, y);
        Mouse(kEventLeftButtonUp, x, y);
    }

    RecordingDialog* dialog_ = nullptr;
};

}  // namespace window_test
