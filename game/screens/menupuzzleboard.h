#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "core/base/vec.h"

namespace TS50 {
class TTexture;
}

namespace Brassmoor {

class LevelImages;

// The pipe-puzzle picture of the main menu and the intro. A start picture ("qen/pstart") with empty slots lies in
// an overlay over the screen rectangle (20, 20)-(972, 748); every fixed piece cuts its shape out of the overlay's
// alpha so that the picture set drawn underneath shows through. Pieces sit on a grid of 16 x 12 cells of 56 pixels
// whose cell (0, 0) starts at (60, 52), in six stages: the stages below the board number are fixed, the stage of
// the number is fixed or, when pending, laid as loose pieces cut from the final picture ("qen/pfinal") that the
// player drags home. Mode 1 is the first-start board: every piece loose at home, falling off along the animations
// "down1"/"down2" of "levels/menu" after about a minute.
//
// The board is built complete by its constructor: all shapes are cut on the CPU then, drawing only draws textures.
// The overlay and the pieces are then queued to reach the device a part a frame, ahead of the board's first draw.
// The pictures it cuts from and into stay locked for the whole build. A texture lock that keeps failing gives up
// after a few tries with a log line; the pieces or cuts needing it are left out.
// Main thread only.
class MenuPuzzleBoard {
public:
    static constexpr int kColumns = 16, kRows = 12, kStages = 6;
    static constexpr int kCellSize = 56, kOriginX = 60, kOriginY = 52;
    static constexpr int kOverlayLeft = 20, kOverlayTop = 20, kOverlayWidth = 952, kOverlayHeight = 728;
    // A dropped piece snaps home when its centre lies closer than this to its cell's centre.
    static constexpr int kSnapDistance = 10;
    static constexpr int kLockTries = 3;
    // A loose piece's centre is drawn at random in this area; one that would lie on another loose piece or on an
    // empty slot of its stage moves to the nearest place, on a grid of kScatterStep, that does not (ClearPlace).
    static constexpr int kScatterLeft = 100, kScatterTop = 100, kScatterWidth = 800, kScatterHeight = 500;
    static constexpr int kScatterStep = 8, kScatterGap = 3;

    struct Piece {
        bool horizontal = true;
        int col = 0, row = 0;
        TS50::TVec2 position;  // centre, screen coordinates
        TS50::TVec2 home;      // centre of the home rectangle
        float angle = 0.0f;    // radians, mode 1 fall
        std::shared_ptr<TS50::TTexture> texture;
        int delay = 0;  // mode 1: fall clock time at which the fall starts
        int fall = 1;   // 1 or 2: "down1" or "down2"
    };

    // The stage (0..5) of a grid cell; -1 outside the grid.
    static int StageOf(int col, int row);
    // The home centre of a cell's piece.
    static TS50::TVec2 HomeCentre(int col, int row);
    static bool IsHorizontal(int col, int row) { return (col + row) % 2 == 0; }

    // mode 0 normal, 1 the first-start fall. number is clamped to 0..kStages.
    MenuPuzzleBoard(int mode, int number, bool pending);
    ~MenuPuzzleBoard();
    MenuPuzzleBoard(const MenuPuzzleBoard&) = delete;
    MenuPuzzleBoard& operator=(const MenuPuzzleBoard&) = delete;

    // The topmost loose piece (the last in list order, which is the drawing order) whose texture is opaque under
    // the point; plays "PuzzleGrab" when one is found and moves it to the end of the list, on top of the others.
    // The caller stores it with SetHeld and the point with SetLastMouse.
    Piece* GrabPiece(int x, int y);
    void DragPiece(int x, int y);
    // Drops the held piece: home (fixed, "PuzzlePlace") when near its cell's centre, else loose where it lies.
    void PlacePiece();
    // Draws between Begin2d and End2d.
    void Draw();

    void SetHeld(Piece* piece) { mHeld = piece; }
    void SetLastMouse(int x, int y) { mLastMouseX = x, mLastMouseY = y; }
    Piece* GetHeld() const { return mHeld; }
    int GetMode() const { return mMode; }
    int GetNumber() const { return mNumber; }
    bool IsPending() const { return mPending; }
    // The loose pieces in drawing order: the last one lies on top.
    const std::list<Piece>& GetPieces() const { return mPieces; }
    std::list<Piece>& GetPieces() { return mPieces; }
    std::size_t LooseCount() const { return mPieces.size(); }
    const std::shared_ptr<TS50::TTexture>& GetOverlay() const { return mOverlay; }
    LevelImages* GetFallImages() { return mFallImages.get(); }
    // The pictures the board is cut from and drawn with (the plate, the final picture and the masks).
    std::vector<std::shared_ptr<TS50::TTexture>> GetPictures() const;

private:
    struct BuildLocks;

    void LayStage0();
    void LayStage(int stage);
    void LayPiece(int col, int row);
    void FixPiece(int col, int row);
    void CutOverlay(int x, int y, const std::shared_ptr<TS50::TTexture>& mask);
    void AddLoosePiece(int col, int row);
    TS50::TVec2 ClearPlace(TS50::TVec2 drawn, bool horizontal) const;
    void UpdateFall();
    void QueueUploads() const;

    int mStage = 0;
    int mNumber = 0;
    bool mPending = false;
    int mMode = 0;
    int mLastMouseX = 0, mLastMouseY = 0;
    Piece* mHeld = nullptr;
    std::shared_ptr<TS50::TTexture> mFinalPicture, mStartPicture, mOverlay;
    std::shared_ptr<TS50::TTexture> mPieceMaskH, mPieceMaskV, mCutMaskH, mCutMaskV, mTopMaskH, mTopMaskV;
    std::list<Piece> mPieces;
    std::unique_ptr<LevelImages> mFallImages;
    const BuildLocks* mBuild = nullptr;  // while the constructor lays the stages
};

}  // namespace Brassmoor
