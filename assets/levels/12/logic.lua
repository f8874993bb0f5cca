-- Scene 12: pick up the gear, the valve and the key; the key opens the hatch, and the door opens a little later.
-- Each question also names a hint target while a hint is asked for. Once the boiler's three parts have landed in
-- the panel its task is done (the same in scene 13).
function boilerPart()
  actionSetGlobal("c1_parts", actionGetGlobal("c1_parts") + 1)
  if actionGetGlobal("c1_parts") == 3 then actionTimer("boiler", 1500) end
end

if logicImageClick("gear1") then
  actionImageToItem("gear1", "gear")
  actionSound("sfxC1Gear")
  boilerPart()
end
if logicImageClick("valve") then
  actionImageToItem("valve", "valve")
  actionSound("sfxC1Gear")
  boilerPart()
end
if logicImageClick("key") then
  actionImageToItem("key", "key")
  actionSound("sfxC1Gear")
end
if logicSectorItemClick("_hatch", "key") then
  actionItemDel("key")
  actionTaskDel("hatch")
  actionSetGlobal("c1_hatch", 1)
  actionImageShow("hatch", false)
  actionImageShow("hatchdone", true)
  actionSectorEnable("_hatch", false)
  actionFxAdd("steam", 340, 280)
  actionSound("sfxC1Hatch")
  actionMsg("The hatch is open")
  actionTimer("door", 1500)
end
if logicSectorClick("_door") then
  actionChangeLevel("13", 1024, 0)
end

function timerFinished(name)
  if name == "boiler" then
    actionTaskDel("boiler")
    actionSetGlobal("c1_boiler", 1)
    actionMsg("The boiler is whole")
  end
  if name == "door" then
    actionImageShow("door", false)
    actionImageShow("doordone", true)
    actionSectorEnable("_door", true)
    actionSound("sfxC1Door")
  end
end
