-- The credits: the text of credits/credits.txt scrolls up, roles left and names right of the middle, headings in
-- brass. Any click on Close, Enter or Escape ends them.
local dialog = ReadFile("scripts/dialogframe.lua")

dialog.Frame("creditsframe", 640, 520, {
  CreditsWindow { name = "credits", x = 20, y = 20, w = 600, h = 420, file = "credits/credits.txt",
                  time = 30000, intropause = 1500, columngap = 40, columnwidth = 240, fontsize = 24,
                  fontcolor = Color(240, 230, 200), headercolor = Color(230, 190, 90) },
  dialog.Button { name = "close", label = "CREDITS_CLOSE", close = true, default = true, cancel = true, x = kCenter,
                  y = kMax - 60 },
})
