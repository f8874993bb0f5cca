-- The main menu over the whole screen: the menu window draws the picture set and the board; its buttons stand in a
-- column at the right. A closing button leaves its name as the dialog's result, which the main loop follows;
-- Escape is the quit button. After a game the menu comes back from black.
local ui = "pictures/ui/"
local cream = Color(240, 230, 200)
local button = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }
local function MenuButton(name, label, y, extra)
  local b = { name = name, label = label, close = true, x = kMax - 150, y = y, graphics = button,
              sound = "sounds/click.ogg" }
  for k, v in pairs(extra or {}) do b[k] = v end
  return Button(b)
end

MakeDialog {
  SetStyle { font = { "__DEFAULT", 18, cream } },
  MainMenu { name = "menu", x = 0, y = 0, w = kMax, h = kMax,
    Text { name = "welcome", x = 40, y = kMax - 40, w = 600, h = 30, flags = kVAlignCenter,
           font = { "__DEFAULT", 22, cream } },
    Text { name = "gTextWnd0001", label = "MENU_VERSION", x = kMax - 240, y = kMax - 30, w = 230, h = 24,
           flags = kVAlignCenter, font = { "__DEFAULT", 14, cream } },
    MenuButton("continue", "MENU_CONTINUE", 200, { default = true }),
    MenuButton("gamemode2", "MENU_NEWGAME", 200, { default = true }),
    MenuButton("changeplayer", "MENU_PLAYER", 260),
    MenuButton("options", "MENU_OPTIONS", 320),
    MenuButton("extras", "MENU_EXTRAS", 380),
    MenuButton("quit", "MENU_QUIT", 440, { cancel = true }),
  },
}
if gMenuFadeIn then
  gMenuFadeIn = nil
  table.insert(gCommandQueue, function() DoModal("scripts/transition.lua") end)
  -- The queue is read when the waiting script wakes for a message.
  PostMessage(CreateNamedMessage(0, "fadein"))
end
