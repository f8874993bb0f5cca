-- The game's main loop: the intro, then the main menu until its quit button. The menu's roads: a new game or
-- continue (a new player first when there is none) through the loading screen into the game window, which comes
-- back here when it returns to the menu; the player choice; the options; the extras. Each time the menu closes, the
-- end of the story is looked for (scripts/gameend.lua), which logs the player's score once. With the option
-- play=1 the game window opens on the player's scene at once and the game quits when it returns to the menu; with
-- sample=1 only the sample dialog shows, with a click at start-up, until OK, its close box, Enter (outside the name
-- field) or Escape closes it.
local function SampleDialog()
  PlaySound("sounds/click.ogg?group=0?inmemory")
  local result = DoModal("scripts/sample.lua")
  -- Told to the game state, where a walk reads it.
  SetState("sampledialog", tostring(result))
  DebugOut("The sample dialog closed with " .. tostring(result) .. ".")
end

-- True when the dialog made a player, who is then the current one.
local function NewPlayerDialog()
  local players = GetNumUsers()
  DoModal("scripts/newplayer.lua")
  return GetNumUsers() > players
end

local function Play()
  DoModal("scripts/loading.lua")
  DoModal("scripts/game.lua")
  gMenuFadeIn = true
end

-- The extras: the high scores (which open the score submission), the credits, the movie and the two samples.
-- Each comes back to the extras when it closes; the movie's end goes on to the menu, only Skip comes back, and a
-- screen that closes with "menu" (the swarm's pause) goes to the menu too.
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

-- The story's end is found after the menu that laid its last stage, whatever the road taken from there.
local GameEnd = ReadFile("scripts/gameend.lua")

local function Menu()
  DoModal("scripts/intro.lua")
  while true do
    local road = DoModal("scripts/mainmenu.lua")
    GameEnd()
    if road == "quit" then return end
    if road == "gamemode2" or road == "continue" then
      if GetNumUsers() > 0 or NewPlayerDialog() then Play() end
    elseif road == "changeplayer" then
      if DoModal("scripts/chooseplayer.lua") == "new" then NewPlayerDialog() end
    elseif road == "options" then
      DoModal("scripts/options.lua")
    elseif road == "extras" then
      Extras()
    end
  end
end

return function()
  if GetConfig("play", "") == "1" then
    DoModal("scripts/game.lua")
  elseif GetConfig("sample", "") == "1" then
    SampleDialog()
  else
    Menu()
  end
  PostMessage(CreateNamedMessage(kQuitNow, ""))
end
