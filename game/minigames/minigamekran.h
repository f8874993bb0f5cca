#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/base/tstring.h"
#include "core/base/vec.h"
#include "game/minigames/minigamebase.h"
#include "game/scene/minigameargs.h"

namespace Brassmoor {

// A pipe board with ten sockets and a tray of five valve handles. The player drags handles from the tray onto
// sockets and off again; a handle dropped within about 14 pixels of a free socket sits on it, anywhere else it goes
// back to the tray. Handles on sockets 1, 2, 6, 7 and 9, whichever where, finish it: the valves turn by about a
// radian over 34 ticks and the picture "water" fades out. Big frame, no inventory.
//
// Handle k is the k-th picture beginning with 's' (lying in the tray) and the k-th beginning with 'm' (held or
// mounted; "m1" to "m5"), both in name order; the set holds exactly five of each. An 'm' picture rests, hidden, on
// its tray picture's place while the handle is not mounted.
class MinigameKran : public MinigameBase {
public:
    static constexpr int kHandles = 5;
    static constexpr int kSockets = 10;
    static constexpr float kCatchDistanceSquared = 200.0f;
    static const std::array<TS50::TVec2, kSockets> kSocketPlaces;
    static const std::array<int, kHandles> kRightSockets;  // ascending

    // What a player sees of one handle, for the solver.
    struct HandleView {
        TS50::TString trayName, mountedName;
        TS50::TVec2 tray;  // the tray picture's centre
        TS50::TVec2 pos;   // the mounted picture's centre: where the handle is drawn when held or mounted
        bool inTray = false;
        int socket = -1;
    };
    struct View {
        std::vector<HandleView> handles;
        int held = -1;
        float valveTurn = 0.0f;
        bool done = false;
    };

    explicit MinigameKran(const TS50::TString& dir);
    ~MinigameKran() override;

    void Draw() override;
    void Update() override;
    // Also the end of a drag: the held handle is dropped where it is.
    bool OnMouseLeave() override;
    // Handles on exactly the five right sockets.
    bool IsSolved() override;

    View GetView() const;
    // The angle the mounted handles are drawn at once the puzzle is done.
    float ValveAngle() const;

protected:
    void OnPressBegins() override;
    bool OnPress(int x, int y) override;
    bool OnRelease(int x, int y) override;
    bool OnMove(int x, int y) override;

private:
    void Drop();

    std::vector<TS50::TString> trayNames;
    std::vector<TS50::TString> mountedNames;
    std::array<int, kHandles> placed{};
    float valveTurn = 0.0f;
    LevelImages::Image* held = nullptr;
    int lastX = 0, lastY = 0;
    int heldIndex = -1;
    bool broken = false;
};

std::unique_ptr<MinigameBase> NewMinigameKran(const TS50::TString& dir, const MinigameArgs& args);

}  // namespace Brassmoor
