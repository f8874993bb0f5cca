-- The main menu over the whole screen: the menu window draws the picture set and the board; its buttons stand in a
-- column at the right. The player choice, the options and the extras open over the menu, which stands under them
-- with its board, picture clock and tune, and takes the clicks again when they close. A button that leaves the menu
-- (a new game, continue, quit) closes it with its name as the dialog's result, which the main loop follows; Escape
-- is the quit button. After a game the menu comes back from black.
local ui = "pictures/ui/"
local cream = Color(240, 230, 200)
local button = { ui .. "button.png", ui .. "button_down.png", ui .. "button_over.png" }
local function MenuButton(name, label, y, extra)
  local b = { name = name, label = label, close = true, x = kMax - 150, y = y, graphics = button,
              sound = "sounds/click.ogg" }
  for k, v in pairs(extra or {}) do b[k] = v end
  return Button(b)
end

-- A button whose dialog opens over the menu; afterwards the menu shows the player's name, buttons and board, which
-- the player choice may have changed. (A movie that ends closes the menu too, and the main loop builds it anew.)
-- The story's end is looked for before any of them opens, so the high scores show a story just finished.
local GameEnd = ReadFile("scripts/gameend.lua")
local function OverMenuButton(name, label, y, open)
  return MenuButton(name, label, y, { close = false, command = function()
    GameEnd()
    open()
    if SetWelcomeName then SetWelcomeName() end
  end })
end

-- While a finished chapter's stage waits on the board, the menu shows these words across the board's top edge,
-- above every slot and where no loose piece starts, and hides them with the buttons shown.
local dialog = ReadFile("scripts/dialogframe.lua")
local function StageHint()
  return Window { name = "laystage", x = kCenter, y = 2, w = 860, h = 34,
    dialog.Panel(),
    Text { name = "laystagetext", x = 8, y = 0, w = kMax - 16, h = kMax, flags = kHAlignCenter + kVAlignCenter,
           font = { "__DEFAULT", 20, cream } },
  }
end

-- While the first menu's opening plays, the menu shows these words at the screen's foot: an opening right after the
-- intro looks like more of it, and a player who skipped the intro would think the skip failed.
local function OpeningHint()
  return Window { name = "opening", x = kCenter, y = kMax - 46, w = 640, h = 34,
    dialog.Panel(),
    Text { name = "openingtext", label = "MENU_OPENING", x = 8, y = 0, w = kMax - 16, h = kMax,
           flags = kHAlignCenter + kVAlignCenter, font = { "__DEFAULT", 20, cream } },
  }
end

local function ChoosePlayer()
  if DoModal("scripts/chooseplayer.lua") == "new" then DoModal("scripts/newplayer.lua") end
end

local function Options() DoModal("scripts/options.lua") end

-- The extras: the high scores (which open the score submission), the credits, the movie and the two samples. Each
-- comes back to the extras when it closes; the movie's end goes on to the menu, only Skip comes back, and a screen
-- that closes with "menu" (the swarm's pause) goes to the menu too.
local kExtras = { hiscores = "scripts/hiscores.lua", credits = "scripts/credits.lua", swarm = "scripts/swarm.lua",
                  chesspiece = "scripts/chesspiece.lua" }
local function Extras()
  while true do
    local choice = DoModal("scripts/extras.lua")
    if choice == "movie" then
      if DoModal("scripts/movie.lua") ~= "skip" then return end
    elseif kExtras[choice] then
      if DoModal(kExtras[choice]) == "menu" then return end
    else
      return
    end
  end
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
    OverMenuButton("changeplayer", "MENU_PLAYER", 260, ChoosePlayer),
    OverMenuButton("options", "MENU_OPTIONS", 320, Options),
    OverMenuButton("extras", "MENU_EXTRAS", 380, Extras),
    MenuButton("quit", "MENU_QUIT", 440, { cancel = true }),
    StageHint(),
    OpeningHint(),
  },
}
if gMenuFadeIn then
  gMenuFadeIn = nil
  table.insert(gCommandQueue, function() DoModal("scripts/transition.lua") end)
  -- The queue is read when the waiting script wakes for a message.
  PostMessage(CreateNamedMessage(0, "fadein"))
end
