#pragma once

#include <memory>

namespace TS50 {
class TAnimatedSprite;
}

namespace Brassmoor {

// The sample animated sprite the start-up game shows until scenes draw the screen: an animation file played on a
// loop at a fixed place.
class TStartSprite {
public:
    // Empty when the animation does not load (logged by the engine).
    static std::unique_ptr<TStartSprite> Load(const char* animationName, float x, float y);
    ~TStartSprite();

    // Draws in a 2D block of its own, starting the animation again once it has played through.
    void Draw();

private:
    TStartSprite() = default;

    std::shared_ptr<TS50::TAnimatedSprite> mSprite;
};

}  // namespace Brassmoor
