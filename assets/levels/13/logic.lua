-- Scene 13: the second gear, and the gate back to scene 12.
function boilerPart()
  actionSetGlobal("c1_parts", actionGetGlobal("c1_parts") + 1)
  if actionGetGlobal("c1_parts") == 3 then actionTimer("boiler", 1500) end
end

function timerFinished(name)
  if name == "boiler" then
    actionTaskDel("boiler")
    actionSetGlobal("c1_boiler", 1)
    actionMsg("The boiler is whole")
  end
end

if logicImageClick("gear2") then
  actionImageToItem("gear2", "gear")
  actionSound("sfxC1Pump")
  boilerPart()
end
if logicSectorClick("_gate") then
  actionChangeLevel("12", -1024, 0)
end
