-- The question before quitting. A closing button leaves its name as the dialog's result: "yes" quits; "no" and
-- Escape stay.
local dialog = ReadFile("scripts/dialogframe.lua")

dialog.Frame("quitverify", 360, 150, {
  dialog.Title { name = "question", label = "QUIT_QUESTION", y = 16, h = 40 },
  dialog.Button { name = "yes", label = "QUIT_YES", close = true, default = true, x = 48, y = kMax - 60 },
  dialog.Button { name = "no", label = "QUIT_NO", close = true, cancel = true, x = kMax - 144, y = kMax - 60 },
})
