-- The notice that the player's progress cannot be saved, in the words gSaveFailure names. OK, Enter and Escape
-- close it.
local dialog = ReadFile("scripts/dialogframe.lua")

dialog.Frame("savenotice", 460, 170, {
  Text { name = "words", label = "#", x = 20, y = 16, w = 420, h = 70,
         flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 20, dialog.cream } },
  dialog.Button { name = "ok", label = "SAVE_OK", close = true, default = true, cancel = true, x = kCenter,
                  y = kMax - 60 },
})
SetLabel("words", GetString(gSaveFailure or "SAVE_NOWRITE"))
