-- The game window over the whole screen. It opens the player's stored scene, else scene 11, where a new game begins.
-- The hint button lies over the hint meter in the top right corner: the game window shows it while the meter is full
-- or the open puzzle has a help page to show, and a press asks for the hint. It starts hidden.
local ui = "pictures/ui/"

MakeDialog {
  GameWindow { name = "game", x = 0, y = 0, w = kMax, h = kMax, level = "11" },
  Button { name = "tip", x = 964, y = 5, graphics = { ui .. "tip.png", ui .. "tip_down.png", ui .. "tip_over.png" },
           sound = "sounds/click.ogg", command = function() doTip() end },
}
SetWindowVisible("tip", false)
