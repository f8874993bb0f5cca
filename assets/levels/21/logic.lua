-- Scene 21: the signal post opens the signal sequence, which switches the monitor on; the pipes take the valve and
-- then open the pipe flow; with both done the monitor opens the ship game, and the ship brought home ends the
-- chapter: the menu lays the chapter's stage of the board and the player goes on in scene 31. Messages
-- (scripts/scenemessages.lua) say where the valve went and answer a thing used where it does not go.
function timerFinished(name)
  if messageTimerFinished(name) then return end
end
function minigameFinished(name)
  if name == "21chain" then
    actionSetGlobal("c2_chain", 1)
    actionImageShow("monitor", false)
    actionImageShow("monitordone", true)
    actionSound("sfxC2Signal")
  end
  if name == "21water" then
    actionSetGlobal("c2_water", 1)
    actionSound("sfxC2Water")
  end
  if name == "21zx" then
    actionSetGlobal("c2_zx", 1)
    actionSetGlobal("Part2Finish", 1)
    actionSound("sfxC2Ship")
    actionQuitPuzzle("31", 2)
  end
end

-- Asked first, so that a plain click's rule below has the last word on the pointer's icon.
if actionGetGlobal("c2_chain") == 0 then refuse("_signal") end
if actionGetGlobal("c2_valve") == 0 then
  refuse("_pipes", "valve21")
elseif actionGetGlobal("c2_water") == 0 then
  refuse("_pipes")
end
if actionGetGlobal("c2_zx") == 0 then refuse("_monitor") end

if actionGetGlobal("c2_chain") == 0 and logicSectorClick("_signal") then
  actionMgChain("21chain")
end
if actionGetGlobal("c2_valve") == 0 and logicSectorItemClick("_pipes", "valve21") then
  actionItemDel("valve21")
  actionTaskDel("tvalve21")
  actionSetGlobal("c2_valve", 1)
  actionImageShow("valvefit", true)
  actionSound("sfxC2Valve")
  say("msg_valve")
end
if actionGetGlobal("c2_valve") == 1 and actionGetGlobal("c2_water") == 0 and logicSectorClick("_pipes") then
  actionMgWater("21water")
end
if actionGetGlobal("c2_zx") == 0 and logicSectorClick("_monitor") then
  if actionGetGlobal("c2_chain") == 1 and actionGetGlobal("c2_water") == 1 then
    actionMgZX("21zx")
  else
    say("msg_monitor")
  end
end
if logicSectorClick("_back") then
  actionChangeLevel("22", 1024, 0)
end
takePieces({ "pazzle20", "pazzle21", "pazzle22", "pazzle23", "pazzle24", "pazzle25" })
