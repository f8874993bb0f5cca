/*
 * Connects a movie stream, a texture and the window's timer. OpenMovie opens the stream, starts
 * the timer and makes the texture; OnTimer then decodes one packet, copies the picture into the
 * texture and asks for a redraw, and Draw puts the texture on one quad. A non-null mTexture is
 * what counts as playing, so dropping it in EndMovie stops both drawing and decoding. The blocked
 * mouse is shared by the movie windows through a counter.
 */
#include "core/video/videowindow.h"

#include <algorithm>

#include "core/base/debuglog.h"
#include "core/render/drawspec.h"
#include "core/render/effect.h"
#include "core/render/renderer.h"
#include "core/render/texture.h"
#include "core/render/vertexset.h"
#include "core/video/theorastream.h"
#include "core/window/windowmanager.h"
#include "core/window/windowstyle.h"

namespace TS50 {

namespace {

constexpr int kMovieTextureKind = 2;

// Movie windows that keep the mouse from the game; the window manager's flag is one for all of them.
int gBlockingWindows = 0;

}  // namespace

TWindow* TVideoWindow::Create() { return new TVideoWindow(); }

TVideoWindow::TVideoWindow() : mStream(std::make_unique<TTheoraStream>()) {}

// A window destroyed in mid-movie must give its count back, or the mouse would stay blocked.
TVideoWindow::~TVideoWindow() { SetBlockingInput(false); }

void TVideoWindow::Init(TWindowStyle& style) {
    TWindow::Init(style);
    const TString name = style.GetString("moviename", "");
    const bool scaled = style.GetInt("size", kCenter) == kMax;
    mBlocksInput = style.GetBool("blockinput", true);
    if (name.IsNotEmpty()) OpenMovie(name, scaled);
}

void TVideoWindow::OpenMovie(const TString& name, bool scaled) {
    if (mStream->IsOpen() || mTexture) return;
    mMovieName = name;
    if (!mStream->Open(name)) {
        // A movie that cannot play ends at once, so that whoever waits for its end is not left waiting.
        OnMovieEnd();
        return;
    }
    StartTimer(mStream->GetFramePeriodMs(), TAnimTask::kFromNow);
    mTexture = TTexture::Create(mStream->GetFrameWidth(), mStream->GetFrameHeight(), false, kMovieTextureKind);
    if (!mTexture) {
        DebugOut(TString::Format("Movie %s: no texture of %ux%u for it", name, mStream->GetFrameWidth(),
                                 mStream->GetFrameHeight()));
        return;
    }
    mScaled = scaled;
    SetBlockingInput(mBlocksInput);
}

bool TVideoWindow::OnTimer() {
    if (!mTexture) return false;
    switch (mStream->DecodeNextFrame()) {
        case TTheoraStream::TStep::kNoPicture:
            return true;
        case TTheoraStream::TStep::kEnded:
        case TTheoraStream::TStep::kDamaged:
            EndMovie();
            return false;
        case TTheoraStream::TStep::kPicture:
            break;
    }
    if (!mStream->CopyToTexture(*mTexture)) {
        DebugOut(TString::Format("Movie %s: its texture cannot be written; it ends here.", mMovieName));
        EndMovie();
        return false;
    }
    InvalidateWindows();
    return true;
}

// The texture and the mouse block go first, so an override of OnMovieEnd finds IsPlaying false and
// the mouse no longer held by this window.
void TVideoWindow::EndMovie() {
    mTexture.reset();
    SetBlockingInput(false);
    OnMovieEnd();
}

// The first test lets a window count at most once. With two blocking movies the counter is 2; the
// first to end takes it to 1 and the manager hears nothing, the second takes it to 0 and input is
// freed.
void TVideoWindow::SetBlockingInput(bool block) {
    if (block == mBlockingInput) return;
    mBlockingInput = block;
    gBlockingWindows += block ? 1 : -1;
    TWindowManager* manager = GetWindowManager();
    if (manager && (gBlockingWindows == 0 || block)) manager->SetInputBlocked(block);
}

void TVideoWindow::Draw() {
    if (!mTexture) return;
    TRenderer* renderer = TRenderer::Instance();
    // Begin2d is called only when no 2D block is open yet; if it does not take effect, nothing is
    // drawn.
    TBegin2dGuard block(!renderer->Is2d() && renderer->Begin2d());
    if (!renderer->Is2d()) return;
    float x0 = 0, y0 = 0;
    float w = static_cast<float>(GetWidth()), h = static_cast<float>(GetHeight());
    if (!mScaled) {
        const auto frameWidth = static_cast<std::int32_t>(mTexture->GetWidth());
        const auto frameHeight = static_cast<std::int32_t>(mTexture->GetHeight());
        // A 640-wide movie in an 800-wide window starts at 80; one wider than the window starts at
        // 0 and runs past the right edge.
        x0 = static_cast<float>(std::max(0, (GetWidth() - frameWidth) / 2));
        y0 = static_cast<float>(std::max(0, (GetHeight() - frameHeight) / 2));
        w = static_cast<float>(frameWidth);
        h = static_cast<float>(frameHeight);
    }
    const TVec2 corners[4] = {TVec2(x0, y0), TVec2(x0 + w, y0), TVec2(x0 + w, y0 + h), TVec2(x0, y0 + h)};
    const TVec2 uv[2] = {TVec2(0.0f, 0.0f), TVec2(1.0f, 1.0f)};
    TVertexColored quad[4];
    MakeQuadVertices(quad, corners, uv, 1.0f, TColor(1, 1, 1, 1));
    std::shared_ptr<T2dEffect> effect = renderer->Get2dEffect();
    effect->SetTexture(mTexture);
    effect->SetAddressModes(0, 0);
    TVertexSet set;
    set.InitKind2(quad, 4);
    renderer->DrawVertices(kPrimTriangleFan, set);
}

}  // namespace TS50
