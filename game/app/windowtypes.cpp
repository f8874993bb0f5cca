/*
 * Links the names that dialog scripts write to the Create functions that make the windows.
 * GameWindowTypes hands out a view of the constant table, and RegisterWindowTypes passes each row
 * of whichever table it is given to the window manager.
 */
#include "game/app/windowtypes.h"

#include "core/window/windowmanager.h"
#include "game/gamewindow/game.h"
#include "game/screens/chesspiece.h"
#include "game/screens/chooseplayer.h"
#include "game/screens/credits.h"
#include "game/screens/customtextedit.h"
#include "game/screens/hiscore.h"
#include "game/screens/intro.h"
#include "game/screens/loading.h"
#include "game/screens/mainmenu.h"
#include "game/screens/options.h"
#include "game/screens/rolloverwindow.h"
#include "game/screens/serversubmit.h"
#include "game/screens/swarm.h"
#include "game/screens/theoramoviewindow.h"
#include "game/screens/transition.h"

namespace Brassmoor {

namespace {

// A row's name need not match its class: "TextEdit" makes a TCustomTextEdit. TableOf takes the
// count from the array's type, so a new row needs no number changed.
const WindowType kGameWindowTypes[] = {
    {"GameWindow", &TGame::Create},
    {"TheoraMovieWindow", &TTheoraMovieWindow::Create},
    {"RolloverWindow", &TRolloverWindow::Create},
    {"TextEdit", &TCustomTextEdit::Create},
    {"ChoosePlayerWindow", &TChoosePlayer::Create},
    {"MainMenu", &TMainMenu::Create},
    {"IntroWindow", &TIntro::Create},
    {"Transition", &TTransition::Create},
    {"Loading", &TLoading::Create},
    {"OptionsWindow", &TOptions::Create},
    {"HiscoreWindow", &THiscore::Create},
    {"SubmitWindow", &TServerSubmit::Create},
    {"CreditsWindow", &TCredits::Create},
    {"Swarm", &TSwarm::Create},
    {"ChessPiece", &TChessPiece::Create},
};

}  // namespace

WindowTypeTable GameWindowTypes() { return TableOf(kGameWindowTypes); }

// A default WindowTypeTable holds null and 0, so nothing is registered.
void RegisterWindowTypes(TS50::TWindowManager& manager, WindowTypeTable table) {
    for (const WindowType& type : table) manager.AddWindowType(type.name, type.create);
}

}  // namespace Brassmoor
