-- Scene 13: the second gear, the gate back to scene 12, the torn photograph that opens the jigsaw with the picture
-- pieces collected so far, and the door to scene 14 that the whole photograph opens. The pipe's pieces are taken
-- once scene 11's engine asks for them, the lamps once its box does and the tutorial is over.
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

function minigameFinished(name)
  if name == "13photo" then
    actionSetGlobal("c1_photo", 1)
    actionImageShow("door14", false)
    actionImageShow("door14done", true)
    actionSectorEnable("_door14", true)
    actionSound("sfxC1Photo")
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
if actionGetGlobal("c1_photo") == 0 and logicSectorClick("_photo") then
  actionMgPhoto("13photo", "pazzle")
end
if logicSectorClick("_door14") then
  actionChangeLevel("14", 1024, 0)
end
if logicTaskExist("tengine02") then
  for _, piece in ipairs({ "truba05", "truba06", "truba07", "truba08" }) do
    if logicImageClick(piece) then actionImageToItem(piece, "truba11") end
  end
end
if logicTaskExist("tlamp11") and actionGetGlobal("tutor") >= 6 then
  for _, lamp in ipairs({ "lamp02", "lamp03", "lamp04", "lamp05" }) do
    if logicImageClick(lamp) then actionImageToItem(lamp, "ilamp11") end
  end
end
if logicImageClick("pazzle07") then
  actionImageShow("pazzle07", false)
  actionImageShow("pazzle07done", true)
  actionImageToItem("pazzle07done", "pazzle")
end
