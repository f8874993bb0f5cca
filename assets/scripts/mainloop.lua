-- The game's main loop: the intro, then the main menu until its quit button. The roads out of the menu: a new game
-- or continue (a new player first when there is none) through the loading screen into the game window, which comes
-- back here when it returns to the menu. (The player choice, the options and the extras open over the menu, from
-- its own script.) Each time the menu closes, the end of the story is looked for (scripts/gameend.lua), which logs
-- the player's score once. With the option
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

-- The story's end is found after the menu that laid its last stage, whatever the road taken from there.
local GameEnd = ReadFile("scripts/gameend.lua")

-- A dialog that fails is closed and the loop goes on, but without the menu nothing is left for the player to do:
-- the game then ends, saying why.
local function Menu()
  DoModal("scripts/intro.lua")
  while true do
    local road, failure = DoModal("scripts/mainmenu.lua")
    if failure then error("the main menu (scripts/mainmenu.lua) cannot be built: " .. failure, 0) end
    GameEnd()
    if road == "quit" then return end
    if road == "gamemode2" or road == "continue" then
      if GetNumUsers() > 0 or NewPlayerDialog() then Play() end
    end
  end
end

local function MainLoop()
  if GetConfig("play", "") == "1" then
    GameDialog()
  elseif GetConfig("sample", "") == "1" then
    SampleDialog()
  else
    Menu()
  end
end

-- A main loop that fails would leave the game waiting for ever on a screen that takes no input.
return function()
  local ok, failure = pcall(MainLoop)
  if ok then
    PostMessage(CreateNamedMessage(kQuitNow, ""))
  else
    _MainLoopFailed(tostring(failure))
  end
end
