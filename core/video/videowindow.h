#pragma once

#include <memory>

#include "core/base/tstring.h"
#include "core/window/window.h"

namespace TS50 {

class TTexture;
class TTheoraStream;

// A window that plays the video of an Ogg Theora file into one texture, one frame per tick of its timer at the
// movie's rate, and draws it centred at the movie's own size or, with the style's "size" at the far-edge marker
// (kMax), stretched over the whole window. Unless the style's "blockinput" is false, the mouse is kept from the
// game while the movie plays (a movie that is only part of a dialog leaves it usable). A movie that
// cannot be opened leaves the window empty; one that ends, or turns out to be damaged, drops its texture and calls
// OnMovieEnd once. Main thread only.
class TVideoWindow : public TWindow {
    TS_DECLARE_CLASS_FACTORY(TVideoWindow, TWindow, TVideoWindow::Create)

public:
    static TWindow* Create();

    TVideoWindow();
    ~TVideoWindow() override;

    // Reads "moviename" (default none), "size" (default kCenter) and "blockinput" (default true) and opens the
    // movie when one is named.
    void Init(TWindowStyle& style) override;
    void Draw() override;
    // Shows the next frame; false once the movie has ended (or when none plays).
    bool OnTimer() override;

    // Opens the movie, starts the timer at its frame period and makes the texture; nothing when one is open.
    void OpenMovie(const TString& name, bool scaled);
    bool IsPlaying() const { return mTexture != nullptr; }
    const TString& GetMovieName() const { return mMovieName; }
    bool IsScaled() const { return mScaled; }

    // Called once when the movie has ended; the game's movie window overrides it.
    virtual void OnMovieEnd() {}

private:
    void SetBlockingInput(bool block);
    void EndMovie();

    TString mMovieName;
    bool mScaled = false;
    bool mBlocksInput = true;
    bool mBlockingInput = false;
    std::shared_ptr<TTexture> mTexture;
    std::unique_ptr<TTheoraStream> mStream;
};

}  // namespace TS50
