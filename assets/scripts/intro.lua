-- The intro over the whole screen: the opening sequence, then the board falling apart; it returns to the main menu
-- by itself after 70 seconds, or at once on a click or a key. Words at its foot say what it is and how to leave it:
-- without them moving pictures alone look like a load that nothing can hurry.
local cream = Color(240, 230, 200)
local dialog = ReadFile("scripts/dialogframe.lua")
MakeDialog {
  IntroWindow { name = "intro", x = 0, y = 0, w = kMax, h = kMax,
    Window { name = "introwords", x = kCenter, y = kMax - 46, w = 640, h = 34,
      dialog.Panel(),
      Text { name = "introtext", label = "INTRO_SKIP", x = 8, y = 0, w = kMax - 16, h = kMax,
             flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 20, cream } },
    },
    Button { name = "skip", x = 0, y = 0, w = kMax, h = kMax, close = true, default = true, cancel = true },
  },
}
-- Enter and Escape press the default and cancel button; the other keys that type something press it as hot keys.
-- (A hot key swallows the character its key types next: a key that types none, an arrow or F1, would leave that to
-- swallow a character typed later in the menu.)
local keys = { "Tab", "Backspace", " " }
for c in string.gmatch("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", ".") do keys[#keys + 1] = c end
for _, key in ipairs(keys) do RegisterHotkey("@" .. key, "skip") end
