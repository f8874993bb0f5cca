-- The peep view of scene 11: the "e" piece on the shelf can be taken once the engine asks for the set; the lamp
-- switches on and off.
if logicImageClick("ie03") then
  if logicTaskExist("tengine02") then
    actionImageToItem("ie03", "e11")
    actionSound("sfxSpyPick")
  else
    actionMsg("A small part lies on the shelf")
  end
end
if logicSectorClick("_lamp") then
  actionImageShow("lampon", not logicImageVisible("lampon"))
  actionSound("sfxSpyLamp")
end
