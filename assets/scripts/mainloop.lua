-- The game's main loop: the intro, then the main menu until its quit button. The menu's roads: a new game or
-- continue (a new player first when there is none) through the loading screen into the game window, which comes
-- back here when it returns to the menu; the player choice; the options; the extras. With the option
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

-- The game window's dialog, as DoModal runs it. One that makes no game window (an empty or broken file) would
-- leave a blank screen that nothing closes: it is closed at once, said in the log, and the menu comes back.
local function GameDialog()
  local file = "scripts/game.lua"
  local id = PushModal(file)
  local read, message = pcall(ReadFile, file)
  if not read then _ALERT(tostring(message)) end
  DoFitToChildren()
  if _HasGameWindow(file) then WaitForCloseMessage(id) else PopModal(id) end
  gReturnValue = nil
end

local function Play()
  DoModal("scripts/loading.lua")
  GameDialog()
  gMenuFadeIn = true
end

-- The extras: the high scores (which open the score submission), the credits, the movie and the two samples.
-- Each comes back to the extras when it closes; the movie's end goes on to the menu, only Skip comes back.
local kExtras = { hiscores = "scripts/hiscores.lua", credits = "scripts/credits.lua", swarm = "scripts/swarm.lua",
                  chesspiece = "scripts/chesspiece.lua" }
local function Extras()
  while true do
    local choice = DoModal("scripts/extras.lua")
    if choice == "movie" then
      if DoModal("scripts/movie.lua") ~= "skip" then return end
    elseif kExtras[choice] then
      DoModal(kExtras[choice])
    else
      return
    end
  end
end

local function Menu()
  DoModal("scripts/intro.lua")
  while true do
    local road = DoModal("scripts/mainmenu.lua")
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
    GameDialog()
  elseif GetConfig("sample", "") == "1" then
    SampleDialog()
  else
    Menu()
  end
  PostMessage(CreateNamedMessage(kQuitNow, ""))
end
