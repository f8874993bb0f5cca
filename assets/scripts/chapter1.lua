-- What chapter 1's own scenes (12 to 14) tell the shared hint rules (scripts/scenehints.lua, loaded first): the pump
-- room's (13) and the bubble works' (14) lamps are taken once the box of scene 11 asks for them and the tutorial is
-- over, their pipes once the engine asks for them; beyond its pictures the pump room holds the torn photograph and
-- the bubble works the bubbles to catch for the engine.
function lampsWanted()
  return logicTaskExist("tlamp11") and actionGetGlobal("tutor") >= 6
end

function pipesWanted()
  return logicTaskExist("tengine02")
end

takenWhen("lamps", lampsWanted)
takenWhen("pipes", pipesWanted)
workIn("13", function()
  return actionGetGlobal("c1_photo") == 0
end)
workIn("14", function()
  return logicTaskExist("tengine02") and actionGetGlobal("c1_bubbles") == 0
end)
