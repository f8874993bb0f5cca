-- The question before a player is deleted with the progress and scores: "yes" leaves its name as the dialog's
-- result; "no", the default, and Escape keep the player. The chooser names the player in gDeletePlayerName.
local dialog = ReadFile("scripts/dialogframe.lua")

dialog.Frame("deleteplayer", 400, 170, {
  Text { name = "question", label = "#", x = 20, y = 16, w = 360, h = 70,
         flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 20, dialog.cream } },
  dialog.Button { name = "yes", label = "PLAYER_DELETE_YES", close = true, x = 48, y = kMax - 60 },
  dialog.Button { name = "no", label = "PLAYER_DELETE_NO", close = true, default = true, cancel = true,
                  x = kMax - 144, y = kMax - 60 },
})
SetLabel("question", GetString("PLAYER_DELETE_QUESTION", gDeletePlayerName or ""))
