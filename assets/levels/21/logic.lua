-- Scene 21: the signal post opens the signal sequence, which switches the monitor on; the pipes take the valve and
-- then open the pipe flow; with both done the monitor opens the ship game, and the ship brought home ends the
-- chapter: the menu lays the chapter's stage of the board and the player goes on in scene 31. Messages
-- (scripts/scenemessages.lua) say where the valve went, what the pipes and the monitor still wait for and answer a
-- thing used where it does not go. The hint (scripts/scenehints.lua) points at what may be taken, then at the signal post,
-- the pipes (with the valve taken, then for the flow) and the monitor in turn, then at the way back while the other
-- rooms hold something to do.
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

-- Clicked with nothing held before the valve, the pipes say what they want, or to take it from the panel; asked before the item rules, which then
-- keep the pointer's icon that asks for an item.
if actionGetGlobal("c2_valve") == 0 and logicSectorClick("_pipes") then sayWants("msg_pipes", "valve21") end
-- Asked first, so that a plain click's rule below has the last word on the pointer's icon.
refuse("_signal")
refuse("_pipes", actionGetGlobal("c2_valve") == 0 and "valve21" or nil)
refuse("_monitor")
refuse("_back")

-- What moves by itself answers any click with words that say so, and the pointer shows no sign of something to do
-- over it, which would say otherwise.
if logicSectorAnyClick("_gear") then say("msg_gear21") end

if actionGetGlobal("c2_chain") == 0 and logicSectorClick("_signal") then
  actionMgChain("21chain")
end
-- The signals and the pipes, once their puzzles are solved, say so.
if actionGetGlobal("c2_chain") == 1 and logicSectorClick("_signal") then say("msg_already") end
if actionGetGlobal("c2_water") == 1 and logicSectorClick("_pipes") then say("msg_already") end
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
  local chain, water = actionGetGlobal("c2_chain") == 1, actionGetGlobal("c2_water") == 1
  if chain and water then
    actionMgZX("21zx")
  elseif chain then
    say("msg_monitorpipes")
  elseif water then
    say("msg_monitorsignal")
  else
    say("msg_monitor")
  end
end
if logicSectorClick("_back") then
  actionChangeLevel("22", 1024, 0)
end
local pieces = { "pazzle20", "pazzle21", "pazzle22", "pazzle23", "pazzle24", "pazzle25" }
takePieces(pieces)

keepLeft("21", { free = pieces })
if actionGetGlobal("c2_chain") == 0 then hintAt("signal") end
if actionGetGlobal("c2_valve") == 0 and actionGetGlobal("c2_hasvalve") == 1 then hintAt("pipes") end
if actionGetGlobal("c2_valve") == 1 and actionGetGlobal("c2_water") == 0 then hintAt("pipes") end
if actionGetGlobal("c2_chain") == 1 and actionGetGlobal("c2_water") == 1 and actionGetGlobal("c2_zx") == 0 then
  hintAt("monitordone")
end
if actionGetGlobal("Part2Finish") == 0 and (workLeftIn("22") or workLeftIn("23") or workLeftIn("24")) then
  hintAt("wayback")
end
