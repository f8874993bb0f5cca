#pragma once

#include <memory>

#include "core/base/vec.h"
#include "core/sprite/sprite.h"
#include "core/window/window.h"

namespace Brassmoor {

// A top-level window over the whole screen that draws a sprite at the mouse position, above every other window, in
// place of the system pointer. It draws nothing until it has a sprite and the mouse has moved inside the program's
// window, and stops drawing when the mouse leaves it. It never consumes an event. Answers as a plain TWindow.
class TCustomCursor : public TS50::TWindow {
public:
    TCustomCursor() = default;

    // The sprite's point hotSpot is placed under the mouse (the sprite is drawn by its anchor from now on); an
    // empty sprite takes the picture away.
    void SetSprite(const TS50::TVec2& hotSpot, const std::shared_ptr<TS50::TSprite>& sprite);
    const std::shared_ptr<TS50::TSprite>& GetSprite() const { return mSprite; }
    TS50::TVec2 GetPosition() const { return mPosition; }
    bool IsHidden() const { return mHidden; }

    // Takes the size of the root screen.
    bool OnActivate() override;
    void Draw() override;
    // Joins the top modal window's capture list, so that the movement keeps coming, and shows the picture there.
    bool OnMouseMove(const TS50::TWindowPoint& point) override;
    bool OnMouseLeave() override;

private:
    TS50::TVec2 mPosition;
    std::shared_ptr<TS50::TSprite> mSprite;
    bool mHidden = true;
};

}  // namespace Brassmoor
