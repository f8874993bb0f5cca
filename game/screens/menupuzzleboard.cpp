#include "game/screens/menupuzzleboard.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "core/base/debuglog.h"
#include "core/base/numbers.h"
#include "core/base/random.h"
#include "core/base/rect.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/surfacetexture.h"
#include "core/render/texture.h"
#include "game/scene/ani/anianimation.h"
#include "game/scene/levelimages.h"
#include "game/sound/gamesound.h"

namespace Brassmoor {

using TS50::DebugOut;
using TS50::TString;
using TS50::TTexture;
using TS50::TVec2;

namespace {

using Cell = std::pair<int, int>;

// Laying order of each stage's cells (col, row); stage 0 begins with column 15 and the border ring before these.
const std::vector<Cell> kStageCells[MenuPuzzleBoard::kStages] = {
    {{0, 2},  {0, 3},  {0, 4},  {1, 3},  {0, 8},  {0, 9},  {1, 9},  {0, 10},  {0, 11}, {14, 0},
     {14, 1}, {14, 4}, {14, 5}, {14, 6}, {14, 7}, {14, 8}, {14, 9}, {14, 11}, {13, 0}, {13, 7},
     {5, 11}, {6, 11}, {7, 11}, {9, 0},  {10, 0}, {11, 0}, {12, 0}, {8, 1},   {9, 1},  {10, 1},
     {11, 1}, {12, 1}, {7, 2},  {8, 2},  {9, 2},  {10, 2}, {7, 3},  {8, 3}},
    {{9, 3},  {9, 4},  {9, 6},  {9, 7},  {9, 8},  {10, 3}, {10, 4}, {10, 5}, {10, 6}, {10, 7},
     {11, 2}, {11, 3}, {11, 4}, {11, 5}, {11, 6}, {11, 7}, {12, 2}, {12, 3}, {12, 4}, {12, 5},
     {12, 6}, {13, 1}, {13, 2}, {13, 3}, {13, 4}, {13, 5}, {13, 6}, {14, 2}, {14, 3}},
    {{14, 10}, {13, 8}, {13, 9}, {13, 10}, {13, 11}, {12, 7}, {12, 8}, {12, 9},  {12, 10},
     {12, 11}, {11, 8}, {11, 9}, {11, 10}, {11, 11}, {10, 8}, {10, 9}, {10, 10}, {10, 11},
     {9, 9},   {9, 10}, {9, 11}, {8, 8},   {8, 9},   {8, 10}, {8, 11}, {7, 10},  {6, 10}},
    {{7, 9},  {7, 8},  {6, 9}, {6, 8}, {5, 7}, {5, 8}, {5, 9},  {5, 10}, {4, 6}, {4, 7}, {4, 8}, {4, 9}, {4, 10},
     {4, 11}, {3, 5},  {3, 6}, {3, 7}, {3, 8}, {3, 9}, {3, 10}, {3, 11}, {2, 5}, {2, 6}, {2, 7}, {2, 8}, {2, 9},
     {2, 10}, {2, 11}, {1, 5}, {1, 6}, {1, 7}, {1, 8}, {1, 10}, {1, 11}, {0, 5}, {0, 6}, {0, 7}},
    {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {1, 4}, {2, 0}, {2, 1}, {2, 2}, {2, 3},
     {2, 4}, {3, 0}, {3, 1}, {3, 2}, {3, 3}, {3, 4}, {4, 0}, {4, 1}, {4, 2}, {4, 3},
     {5, 0}, {5, 1}, {5, 2}, {6, 0}, {6, 1}, {6, 2}, {7, 0}, {7, 1}, {8, 0}},
    {{5, 3}, {6, 3}, {4, 4}, {5, 4}, {6, 4}, {7, 4}, {8, 4}, {4, 5}, {5, 5}, {6, 5},
     {7, 5}, {8, 5}, {9, 5}, {5, 6}, {6, 6}, {7, 6}, {8, 6}, {6, 7}, {7, 7}, {8, 7}},
};

// The border ring: runs of pieces 112 pixels apart, in overlay coordinates of the piece's top-left corner.
struct Run {
    bool horizontal;
    bool alongX;  // the varying coordinate is x
    int first, below, fixed;
};
constexpr Run kRing[] = {
    {true, true, -32, 976, -24}, {true, false, 88, 760, -32},   {true, true, 24, 1032, 702},
    {true, false, 32, 704, 920}, {false, true, 40, 936, -40},   {false, false, 16, 800, -16},
    {false, true, 96, 992, 686}, {false, false, -40, 744, 936},
};
constexpr int kRingStep = 112;
constexpr int kCutShift = 5;
constexpr int kLongSide = 88;

// Pieces are cut on the CPU and drawn as they are: pixels that stay and survive a device reset.
constexpr int kPieceTextureKind = 5;

}  // namespace

// A namespace named for the file rather than an unnamed one: the board's lock set holds these, and GCC refuses a
// member of a file-local type in a class outside the main file of a batch.
namespace menupuzzleboard {

// A texture's pixels for the scope's life, or none after a few failed tries (logged).
class BoardLock {
public:
    BoardLock(TTexture* texture, int mode, const char* what) : mTexture(texture) {
        if (!texture) return;
        for (int i = 0; i < MenuPuzzleBoard::kLockTries && !mLocked; ++i)
            mLocked = texture->Lock(&mPixels, &mPitch, mode);
        if (!mLocked) {
            DebugOut(TString::Format("MenuPuzzleBoard: the %s \"%s\" could not be locked; left out", what,
                                     TS50::EscapeForLog(texture->GetName())));
        }
    }
    ~BoardLock() {
        if (mLocked) mTexture->Unlock();
    }
    BoardLock(const BoardLock&) = delete;
    BoardLock& operator=(const BoardLock&) = delete;

    bool Locked() const { return mLocked; }
    std::uint32_t& At(int x, int y) const {
        return mPixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(mPitch) + static_cast<std::size_t>(x)];
    }

private:
    TTexture* mTexture;
    std::uint32_t* mPixels = nullptr;
    std::int32_t mPitch = 0;
    bool mLocked = false;
};

}  // namespace menupuzzleboard

namespace {

using menupuzzleboard::BoardLock;

// Cuts a mask's shape out of the overlay's alpha with its top-left corner at (x, y) of the overlay, darkening the
// two pixels below and right of the shape's inner edge.
void CutPixels(const BoardLock& overlay, const BoardLock& mask, int maskWidth, int maskHeight, int x, int y) {
    constexpr int kWidth = MenuPuzzleBoard::kOverlayWidth, kHeight = MenuPuzzleBoard::kOverlayHeight;
    for (int r = 0; r < maskHeight; ++r) {
        for (int c = 0; c < maskWidth; ++c) {
            const int X = x - kCutShift + c, Y = y - kCutShift + r;
            if (X < 0 || Y < 0 || X >= kWidth || Y >= kHeight) continue;
            const std::uint32_t inverse = 255 - (mask.At(c, r) >> 24);
            std::uint32_t& pixel = overlay.At(X, Y);
            const std::uint32_t alpha = std::min(pixel >> 24, inverse);
            pixel = (pixel & 0x00FFFFFFu) | (alpha << 24);
            if (inverse < 10 && X >= 1 && Y >= 1 && X < kWidth - 2 && Y < kHeight - 2) {
                overlay.At(X + 1, Y + 1) &= 0xFF000000u;
                overlay.At(X + 2, Y + 2) &= 0xFF000000u;
            }
        }
    }
}

int Width(const std::shared_ptr<TTexture>& texture) { return texture ? static_cast<int>(texture->GetWidth()) : 0; }
int Height(const std::shared_ptr<TTexture>& texture) { return texture ? static_cast<int>(texture->GetHeight()) : 0; }

struct StageTable {
    int stage[MenuPuzzleBoard::kRows][MenuPuzzleBoard::kColumns];
    StageTable() {
        for (auto& row : stage) std::fill(std::begin(row), std::end(row), 0);
        for (int s = 1; s < MenuPuzzleBoard::kStages; ++s)
            for (const Cell& cell : kStageCells[s]) stage[cell.second][cell.first] = s;
    }
};

std::shared_ptr<TTexture> GetTexture(const char* name) {
    std::shared_ptr<TTexture> texture = TTexture::Get(name);
    if (!texture) DebugOut(TString::Format("MenuPuzzleBoard: picture %s not found", name));
    return texture;
}

TS50::TRect HomeRect(int col, int row) {
    const int left = MenuPuzzleBoard::kOriginX + MenuPuzzleBoard::kCellSize * col;
    const int top = MenuPuzzleBoard::kOriginY + MenuPuzzleBoard::kCellSize * row;
    if (MenuPuzzleBoard::IsHorizontal(col, row)) return {left - 16, top, left - 16 + kLongSide, top + 56};
    return {left, top - 16, left + 56, top - 16 + kLongSide};
}

}  // namespace

int MenuPuzzleBoard::StageOf(int col, int row) {
    static const StageTable table;
    if (col < 0 || col >= kColumns || row < 0 || row >= kRows) return -1;
    return table.stage[row][col];
}

TVec2 MenuPuzzleBoard::HomeCentre(int col, int row) {
    const TS50::TRect r = HomeRect(col, row);
    return TVec2(static_cast<float>((r.left + r.right) / 2), static_cast<float>((r.top + r.bottom) / 2));
}

// A lock per cut or piece would read a whole picture back and keep a copy of it every time. The final picture and
// the piece masks are locked only for a board with loose pieces. Every picture is loaded before the first lock
// takes the renderer lock, so no load waits while it is held.
struct MenuPuzzleBoard::BuildLocks {
    BuildLocks(const MenuPuzzleBoard& board, bool loosePieces)
        : loaded(LoadAll(board)),
          overlay(board.mOverlay.get(), 0, "overlay"),
          finalPicture(loosePieces ? board.mFinalPicture.get() : nullptr, 1, "final picture"),
          pieceMaskH(loosePieces ? board.mPieceMaskH.get() : nullptr, 1, "piece mask"),
          pieceMaskV(loosePieces ? board.mPieceMaskV.get() : nullptr, 1, "piece mask"),
          cutMaskH(board.mCutMaskH.get(), 1, "cut mask"),
          cutMaskV(board.mCutMaskV.get(), 1, "cut mask") {}
    static bool LoadAll(const MenuPuzzleBoard& board) {
        for (const TTexture* texture : {board.mFinalPicture.get(), board.mPieceMaskH.get(), board.mPieceMaskV.get(),
                                        board.mCutMaskH.get(), board.mCutMaskV.get()}) {
            if (texture) texture->GetWidth();
        }
        return true;
    }

    bool loaded;
    BoardLock overlay, finalPicture, pieceMaskH, pieceMaskV, cutMaskH, cutMaskV;
};

MenuPuzzleBoard::MenuPuzzleBoard(int mode, int number, bool pending)
    : mNumber(std::clamp(number, 0, kStages)), mPending(pending), mMode(mode) {
    mFinalPicture = GetTexture("qen/pfinal");
    mStartPicture = GetTexture("qen/pstart");
    mOverlay = TTexture::Create(kOverlayWidth, kOverlayHeight, true, kPieceTextureKind);
    if (mOverlay && mStartPicture) {
        const TS50::TRect source(kOverlayLeft, kOverlayTop, kOverlayLeft + kOverlayWidth, kOverlayTop + kOverlayHeight);
        mStartPicture->CopyPixels(0, 0, &source, mOverlay);
    }
    mPieceMaskH = GetTexture("qen/p_hor?dynamic");
    mPieceMaskV = GetTexture("qen/p_vert?dynamic");
    mCutMaskH = GetTexture("qen/ps_hor?dynamic");
    mTopMaskH = GetTexture("qen/pa_hor?dynamic");
    mCutMaskV = GetTexture("qen/ps_vert?dynamic");
    mTopMaskV = GetTexture("qen/pa_vert?dynamic");
    {
        const BuildLocks build(*this, mMode == 1 || mPending);
        mBuild = &build;
        LayStage0();
        ++mStage;
        for (int s = 1; s < kStages; ++s) {
            LayStage(s);
            ++mStage;
        }
        mBuild = nullptr;
    }
    QueueUploads();
    if (mMode == 1) {
        mFallImages = std::make_unique<LevelImages>("levels/menu");
        mFallImages->LoadAnimation("down1");
        mFallImages->LoadAnimation("down2");
    }
}

MenuPuzzleBoard::~MenuPuzzleBoard() = default;

std::vector<std::shared_ptr<TTexture>> MenuPuzzleBoard::GetPictures() const {
    std::vector<std::shared_ptr<TTexture>> pictures;
    for (const auto& picture :
         {mFinalPicture, mStartPicture, mPieceMaskH, mPieceMaskV, mCutMaskH, mCutMaskV, mTopMaskH, mTopMaskV}) {
        if (picture) pictures.push_back(picture);
    }
    return pictures;
}

// The overlay and the pieces are made on the CPU: left alone they would all reach the device in the board's first
// draw, in one long frame. Queued, they go a band per frame while the board is not yet drawn.
void MenuPuzzleBoard::QueueUploads() const {
    TS50::TSurfaceTexture::QueueUpload(TS50::AssetCast<TS50::TSurfaceTexture>(mOverlay));
    for (const Piece& piece : mPieces)
        TS50::TSurfaceTexture::QueueUpload(TS50::AssetCast<TS50::TSurfaceTexture>(piece.texture));
}

void MenuPuzzleBoard::LayStage0() {
    for (const Run& run : kRing) {
        const std::shared_ptr<TTexture>& mask = run.horizontal ? mCutMaskH : mCutMaskV;
        for (int v = run.first; v < run.below; v += kRingStep) {
            if (run.alongX)
                CutOverlay(v, run.fixed, mask);
            else
                CutOverlay(run.fixed, v, mask);
        }
    }
    for (int row = 0; row < kRows; ++row) FixPiece(kColumns - 1, row);
    for (const Cell& cell : kStageCells[0]) FixPiece(cell.first, cell.second);
}

void MenuPuzzleBoard::LayStage(int stage) {
    for (const Cell& cell : kStageCells[stage]) LayPiece(cell.first, cell.second);
}

void MenuPuzzleBoard::LayPiece(int col, int row) {
    if (mMode == 1) {
        AddLoosePiece(col, row);
    } else if (mStage < mNumber) {
        FixPiece(col, row);
    } else if (mStage == mNumber) {
        if (mPending)
            AddLoosePiece(col, row);
        else
            FixPiece(col, row);
    }
}

void MenuPuzzleBoard::FixPiece(int col, int row) {
    if (col < 0 || col >= kColumns || row < 0 || row >= kRows) return;
    int x = kCellSize * col + kOriginX - kOverlayLeft;
    int y = kCellSize * row + kOriginY - kOverlayTop;
    if (IsHorizontal(col, row)) {
        CutOverlay(x - 16, y, mCutMaskH);
    } else {
        CutOverlay(x, y - 16, mCutMaskV);
    }
}

void MenuPuzzleBoard::CutOverlay(int x, int y, const std::shared_ptr<TTexture>& mask) {
    if (!mask || !mOverlay) return;
    if (mBuild) {
        const BoardLock& maskPixels = mask == mCutMaskH ? mBuild->cutMaskH : mBuild->cutMaskV;
        if (mBuild->overlay.Locked() && maskPixels.Locked())
            CutPixels(mBuild->overlay, maskPixels, Width(mask), Height(mask), x, y);
        return;
    }
    const BoardLock source(mask.get(), 1, "cut mask");
    if (!source.Locked()) return;
    const BoardLock overlay(mOverlay.get(), 0, "overlay");
    if (!overlay.Locked()) return;
    CutPixels(overlay, source, Width(mask), Height(mask), x, y);
}

// Loose pieces are made only while the board is built. A piece takes its home rectangle of the final picture, with
// the alpha of its mask where both have pixels: a mask larger than the piece would write past the piece.
void MenuPuzzleBoard::AddLoosePiece(int col, int row) {
    Piece piece;
    piece.col = col;
    piece.row = row;
    const float px = static_cast<float>(TS50::rand() % kScatterWidth + kScatterLeft);
    const float py = static_cast<float>(TS50::rand() % kScatterHeight + kScatterTop);
    piece.position = TVec2(px, py);
    const TS50::TRect home = HomeRect(col, row);
    piece.horizontal = IsHorizontal(col, row);
    piece.texture = TTexture::Create(static_cast<std::uint32_t>(home.right - home.left),
                                     static_cast<std::uint32_t>(home.bottom - home.top), true, kPieceTextureKind);
    if (piece.texture && mBuild) {
        const BoardLock target(piece.texture.get(), 0, "piece");
        if (target.Locked()) {
            const int width = home.right - home.left, height = home.bottom - home.top;
            if (mBuild->finalPicture.Locked()) {
                const int sourceWidth = Width(mFinalPicture), sourceHeight = Height(mFinalPicture);
                for (int y = std::max(0, -home.top); y < height && home.top + y < sourceHeight; ++y) {
                    for (int x = std::max(0, -home.left); x < width && home.left + x < sourceWidth; ++x)
                        target.At(x, y) = mBuild->finalPicture.At(home.left + x, home.top + y);
                }
            }
            const std::shared_ptr<TTexture>& mask = piece.horizontal ? mPieceMaskH : mPieceMaskV;
            const BoardLock& maskPixels = piece.horizontal ? mBuild->pieceMaskH : mBuild->pieceMaskV;
            if (maskPixels.Locked()) {
                for (int y = 0; y < std::min(height, Height(mask)); ++y) {
                    for (int x = 0; x < std::min(width, Width(mask)); ++x) {
                        std::uint32_t& pixel = target.At(x, y);
                        pixel = (pixel & 0x00FFFFFFu) | (maskPixels.At(x, y) & 0xFF000000u);
                    }
                }
            }
        }
    }
    piece.home = HomeCentre(col, row);
    if (mMode == 0) piece.position = ClearPlace(piece.position, piece.horizontal);
    piece.angle = 0.0f;
    piece.delay = 59000 + TS50::rand() % 1500 - 100 * row;
    if (TS50::rand() % 10 == 0) piece.delay = 59000 + TS50::rand() % 3000 - 300 * row;
    piece.fall = TS50::rand() % 2 + 1;
    if (mMode == 1) piece.position = piece.home;
    mPieces.push_back(std::move(piece));
}

// The scatter draws each place anywhere in the area, so pieces fell on one another (a piece under another was found
// only by moving the top one) and on the empty slots they go to. A drawn place that does either gives way to the
// nearest place of the area that does neither, or failing that to the nearest that hides no piece; with no such
// place the drawn one stays. The random draws are the same either way.
TVec2 MenuPuzzleBoard::ClearPlace(TVec2 drawn, bool horizontal) const {
    const int halfW = (horizontal ? kLongSide : kCellSize) / 2 + kScatterGap;
    const int halfH = (horizontal ? kCellSize : kLongSide) / 2 + kScatterGap;
    const auto rectAt = [&](int x, int y) { return TS50::TRect{x - halfW, y - halfH, x + halfW, y + halfH}; };
    const auto meets = [](const TS50::TRect& a, const TS50::TRect& b) {
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    const auto hidesPiece = [&](const TS50::TRect& r) {
        for (const Piece& other : mPieces) {
            const int x = static_cast<int>(other.position.x), y = static_cast<int>(other.position.y);
            const int w = (other.horizontal ? kLongSide : kCellSize) / 2,
                      h = (other.horizontal ? kCellSize : kLongSide) / 2;
            if (meets(r, TS50::TRect{x - w, y - h, x + w, y + h})) return true;
        }
        return false;
    };
    const auto hidesSlot = [&](const TS50::TRect& r) {
        if (mStage < 1 || mStage >= kStages) return false;
        for (const Cell& cell : kStageCells[mStage]) {
            if (meets(r, HomeRect(cell.first, cell.second))) return true;
        }
        return false;
    };
    const int dx = static_cast<int>(drawn.x), dy = static_cast<int>(drawn.y);
    if (!hidesPiece(rectAt(dx, dy)) && !hidesSlot(rectAt(dx, dy))) return drawn;
    for (const bool slotsToo : {true, false}) {
        long best = -1;
        TVec2 place = drawn;
        for (int y = kScatterTop; y < kScatterTop + kScatterHeight; y += kScatterStep) {
            for (int x = kScatterLeft; x < kScatterLeft + kScatterWidth; x += kScatterStep) {
                const long distance = static_cast<long>(x - dx) * (x - dx) + static_cast<long>(y - dy) * (y - dy);
                if (best >= 0 && distance >= best) continue;
                const TS50::TRect r = rectAt(x, y);
                if (hidesPiece(r) || (slotsToo && hidesSlot(r))) continue;
                best = distance;
                place = TVec2(static_cast<float>(x), static_cast<float>(y));
            }
        }
        if (best >= 0) return place;
    }
    return drawn;
}

// The list is the drawing order, so the topmost piece under the point is the last hit. The taken piece moves to the
// end of the list: it is drawn over the others while held and stays on top where it is dropped.
MenuPuzzleBoard::Piece* MenuPuzzleBoard::GrabPiece(int x, int y) {
    for (auto it = mPieces.rbegin(); it != mPieces.rend(); ++it) {
        Piece& piece = *it;
        if (!piece.texture) continue;
        const int halfW = static_cast<int>(piece.texture->GetWidth()) / 2;
        const int halfH = static_cast<int>(piece.texture->GetHeight()) / 2;
        const float fx = static_cast<float>(x), fy = static_cast<float>(y);
        if (!(piece.position.x - halfW < fx && fx < piece.position.x + halfW && piece.position.y - halfH < fy &&
              fy < piece.position.y + halfH))
            continue;
        const int dx = static_cast<int>(fx - piece.position.x), dy = static_cast<int>(fy - piece.position.y);
        if (!HitTestTextureAlpha(dx, dy, *piece.texture)) continue;
        PlayGameSound("PuzzleGrab");
        mPieces.splice(mPieces.end(), mPieces, std::prev(it.base()));
        return &piece;
    }
    return nullptr;
}

void MenuPuzzleBoard::DragPiece(int x, int y) {
    if (!mHeld) return;
    mHeld->position.x += static_cast<float>(x - mLastMouseX);
    mHeld->position.y += static_cast<float>(y - mLastMouseY);
    mLastMouseX = x;
    mLastMouseY = y;
}

void MenuPuzzleBoard::PlacePiece() {
    if (!mHeld) return;
    Piece* held = mHeld;
    mHeld = nullptr;
    const int dx = static_cast<int>(held->position.x - static_cast<float>(kCellSize * held->col + kOriginX + 28));
    const int dy = static_cast<int>(held->position.y - static_cast<float>(kCellSize * held->row + kOriginY + 28));
    if (dx * dx + dy * dy >= kSnapDistance * kSnapDistance) return;
    FixPiece(held->col, held->row);
    PlayGameSound("PuzzlePlace");
    mPieces.remove_if([held](const Piece& piece) { return &piece == held; });
}

void MenuPuzzleBoard::UpdateFall() {
    if (!mFallImages || !mFallImages->clock) return;
    const int now = mFallImages->clock->GetTime();
    for (Piece& piece : mPieces) {
        if (piece.delay > now) continue;
        const int t = now - piece.delay;
        const AniAnimation* animation = mFallImages->FindAnimation(TString::Format("down%d", piece.fall));
        const AniLayer* layer = animation ? animation->GetCurrentLayer() : nullptr;
        if (!layer) continue;
        const TVec2 moved = layer->EvalVec2Keys(t, layer->posKeys, TVec2());
        piece.position = TVec2(piece.home.x + moved.x, piece.home.y + moved.y);
        piece.angle = layer->EvalFloatKeys(t, layer->rotKeys, 0.0f) * TS50::kPi / 180.0f;
    }
}

void MenuPuzzleBoard::Draw() {
    if (mMode == 1) UpdateFall();
    if (mOverlay) {
        mOverlay->DrawSprite(static_cast<float>(kOverlayLeft + kOverlayWidth / 2),
                             static_cast<float>(kOverlayTop + kOverlayHeight / 2), 1.0f, 1.0f, 0.0f, 0);
    }
    if (mMode == 1) {
        for (const Piece& piece : mPieces) {
            if (piece.texture)
                piece.texture->DrawSprite(piece.position.x, piece.position.y, 1.0f, 1.0f, piece.angle, 0);
        }
        return;
    }
    for (const Piece& piece : mPieces) {
        const std::shared_ptr<TTexture>& cut = piece.horizontal ? mCutMaskH : mCutMaskV;
        const std::shared_ptr<TTexture>& top = piece.horizontal ? mTopMaskH : mTopMaskV;
        for (const std::shared_ptr<TTexture>& texture : {cut, piece.texture, top}) {
            if (texture) texture->DrawSprite(piece.position.x, piece.position.y, 1.0f, 1.0f, 0.0f, 0);
        }
    }
    if (TS50::TRenderer* renderer = TS50::TRenderer::Instance()) {
        if (auto effect = renderer->Get2dEffect(); effect && effect->GetBlendMode() != TS50::kBlendNormal)
            effect->SetBlendMode(TS50::kBlendNormal);
    }
}

}  // namespace Brassmoor
