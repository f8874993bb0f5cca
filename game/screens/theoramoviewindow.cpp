#include "game/screens/theoramoviewindow.h"

#include "core/window/message.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"

namespace Brassmoor {

using namespace TS50;

TWindow* TTheoraMovieWindow::Create() { return new TTheoraMovieWindow(); }

void TTheoraMovieWindow::Init(TWindowStyle& style) {
    TVideoWindow::Init(style);
    if (TModalWindow* modal = GetModalParent()) modal->SetFocusWindow(this);
}

void TTheoraMovieWindow::OnMovieEnd() {
    if (TWindowManager* manager = GetWindowManager()) {
        manager->PostMessage(new TMessage(TMessage::kGeneric, kMovieEndedMessage, this));
    }
}

}  // namespace Brassmoor
