/*
 * Plays a movie through the engine's movie window and, when it ends, posts a message to the window
 * manager and, if the style asked for it, returns to the main menu.
 */
#include "game/screens/theoramoviewindow.h"

#include "core/window/message.h"
#include "core/window/modalwindow.h"
#include "core/window/windowmanager.h"
#include "core/window/windowstyle.h"
#include "game/player/playermanager.h"

namespace Brassmoor {

using TS50::GetWindowManager;
using TS50::TMessage;
using TS50::TModalWindow;
using TS50::TWindow;
using TS50::TWindowManager;
using TS50::TWindowStyle;

TWindow* TTheoraMovieWindow::Create() { return new TTheoraMovieWindow(); }

void TTheoraMovieWindow::Init(TWindowStyle& style) {
    mReturnToMenu = style.GetBool("returntomenu", false);
    TVideoWindow::Init(style);
    if (TModalWindow* modal = GetModalParent()) modal->SetFocusWindow(this);
}

void TTheoraMovieWindow::OnMovieEnd() {
    // The message is posted before the return to the menu is requested, and it goes out whether or
    // not mReturnToMenu is set.
    if (TWindowManager* manager = GetWindowManager()) {
        manager->PostMessage(new TMessage(TMessage::kGeneric, kMovieEndedMessage, this));
    }
    if (mReturnToMenu && gPlayerManager) gPlayerManager->QuitToMainMenu();
}

}  // namespace Brassmoor
