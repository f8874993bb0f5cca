#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/walk/walkrunner.h"
#include "tests/game/walk/walkfixture.h"

namespace {

namespace fs = std::filesystem;
using walk_test::Walk;

// A dialog in place of the sample dialog: the chess pieces' window, which captures the mouse while it is dragged,
// and a rollover area whose tip shows while the pointer is over it.
constexpr const char* kDialog = R"lua(
MakeDialog {
  Window {
    name = "frame", x = 0, y = 0, w = kMax, h = kMax,
    ChessPiece { name = "chesspiece", x = 100, y = 100, w = 480, h = 400 },
    RolloverWindow { name = "area", x = 700, y = 100, w = 200, h = 100, activate = "tip", text = "#Tip" },
    Text { name = "tip", label = "#none", x = 700, y = 250, w = 200, h = 40 },
    TextEdit { name = "edit", x = 700, y = 400, w = 200, h = 30, length = 10 },
  },
}
SetWindowVisible("tip", false)
)lua";

// The walk's mouse and keys are a person's to the host: a drag moves a window that captures the mouse by the whole
// way the pointer went, a pointer resting on a rollover (past the hover time) keeps its tip shown until it moves
// off, and letters beyond ASCII are typed as a keyboard layout types them. Label reads what a shown text says.
TEST_F(Walk, TheWalksMouseDragsACapturedWindowRestsOnARolloverAndTypesLettersBeyondAscii) {
    const fs::path program = ProgramWithScript("sample.lua", kDialog);
    const fs::path walk = WriteWalk("input.lua", R"lua(
Until(function() return Window("chesspiece") and Window("area") end, 200, "the dialog")
Expect(not Window("tip"), "the tip is hidden at first")
local x, y = _WindowCentre("chesspiece")
Drag(x, y, x + 100, y + 40, 4)
local nx, ny = _WindowCentre("chesspiece")
Expect(nx - x == 100 and ny - y == 40, "the drag moved the window by " .. (nx - x) .. ", " .. (ny - y))
Drag(nx, ny, nx - 30, ny, 10)
Expect(_WindowCentre("chesspiece") == nx - 30, "a second drag moves it again")

local ax, ay = _WindowCentre("area")
Move(ax, ay)
Expect(Window("tip"), "the pointer on the rollover shows its tip")
Ticks(40)
Expect(Window("tip"), "the tip stays while the pointer rests there")
Move(ax + 10, ay + 5)
Ticks(40)
Expect(Window("tip"), "and while it moves within the area")
Move(ax, ay + 200)
Expect(not Window("tip"), "the tip goes when the pointer leaves the area")
Expect(Label("tip") == nil, "a hidden text reads as nil")

Button("edit")
for _, c in ipairs({ "Z", "o", "ë", "€", "!" }) do Key(c) end
Expect(Label("edit") == "Zoë€!", "the edit holds what was typed: " .. tostring(Label("edit")))
Key("Backspace")
Key("Backspace")
Expect(Label("edit") == "Zoë", "Backspace takes a character each: " .. tostring(Label("edit")))
Quit()
)lua");
    const std::string options = WalkOptions(walk, "home") + "&sample=1";
    ASSERT_EQ(Start(program, {"--multiple", options}, "home"), TS50::kWalkPassed) << stderr_ << Trace();
}

}  // namespace
