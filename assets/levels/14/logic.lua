-- Scene 14: the machine opens the rising bubbles, which carry the rest of the engine's "e" set into the panel
-- once scene 11's engine asks for it; the lamps are taken once its box asks for them and the tutorial is over; the
-- way on the left leads back to scene 13.
function minigameFinished(name)
  if name == "14bubbles" then
    actionSetGlobal("c1_bubbles", 1)
    actionSound("sfxC1Machine")
  end
end

if logicSectorClick("_bubbles") then
  if logicTaskExist("tengine02") then
    actionMgBubbles("14bubbles", "e11")
  else
    actionMsg("The machine blows empty bubbles")
  end
end
if logicSectorClick("_back") then
  actionChangeLevel("13", -1024, 0)
end
if logicTaskExist("tlamp11") and actionGetGlobal("tutor") >= 6 then
  for _, lamp in ipairs({ "lamp06", "lamp07", "lamp08", "lamp09" }) do
    if logicImageClick(lamp) then actionImageToItem(lamp, "ilamp11") end
  end
end
if logicImageClick("pazzle08") then
  actionImageShow("pazzle08", false)
  actionImageShow("pazzle08done", true)
  actionImageToItem("pazzle08done", "pazzle")
end
