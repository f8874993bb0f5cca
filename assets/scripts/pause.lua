-- The pause in the game window: Escape or "continue" go back to the scene, "menu" ends the scene for the main menu.
local dialog = ReadFile("scripts/dialogframe.lua")

dialog.Frame("pause", 360, 150, {
  dialog.Title { name = "title", label = "PAUSE_TITLE", y = 16, h = 40 },
  dialog.Button { name = "continue", label = "PAUSE_CONTINUE", close = true, default = true, cancel = true,
                  x = 48, y = kMax - 60 },
  dialog.Button { name = "menu", label = "PAUSE_MENU", close = true, x = kMax - 144, y = kMax - 60,
                  command = function() SendGameMessage("quitmenu") end },
})
