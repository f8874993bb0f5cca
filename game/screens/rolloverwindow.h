#pragma once

#include "core/window/window.h"

namespace Brassmoor {

// An invisible hover area (window type "RolloverWindow"): while the mouse is over it, the window of its dialog
// named by the style's "activate" is shown, and given the style's "text" (a label, translated as labels are) when
// it is a text window; when the mouse
// leaves, that window is hidden again. Serves tool-tips and hover descriptions.
class TRolloverWindow : public TS50::TWindow {
    TS_DECLARE_CLASS_FACTORY(TRolloverWindow, TS50::TWindow, TRolloverWindow::Create)

public:
    static TS50::TWindow* Create();

    TRolloverWindow() = default;
    ~TRolloverWindow() override;

    void PostChildrenInit(TS50::TWindowStyle& style) override;
    bool OnMouseMove(const TS50::TWindowPoint& point) override;
    bool OnMouseLeave() override;

    bool IsHovering() const { return mHovering; }

private:
    void Show(bool on);
    void StopHovering();

    TS50::TString mActivate;
    TS50::TString mText;
    bool mHovering = false;
};

}  // namespace Brassmoor
