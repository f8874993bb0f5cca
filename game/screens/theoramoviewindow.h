#pragma once

#include "core/video/videowindow.h"

namespace Brassmoor {

// The game's movie window (window type "TheoraMovieWindow"): the engine's movie window with the keyboard focus of
// its dialog, which tells the dialog's script when the movie is over with a message named kMovieEndedMessage. With
// the style's "returntomenu" (the movie screen) its end also closes every dialog above the main menu.
class TTheoraMovieWindow : public TS50::TVideoWindow {
    TS_DECLARE_CLASS_FACTORY(TTheoraMovieWindow, TS50::TVideoWindow, TTheoraMovieWindow::Create)

public:
    static constexpr const char* kMovieEndedMessage = "MovieEnded";

    static TS50::TWindow* Create();

    void Init(TS50::TWindowStyle& style) override;
    void OnMovieEnd() override;

private:
    bool mReturnToMenu = false;
};

}  // namespace Brassmoor
