-- The peep view of scene 11: the "e" piece on the shelf can be taken once the engine asks for the set, and until
-- then a message says what it is; the lamp switches on and off. Scene 11's hint points at the flap until the piece
-- is taken ("c1_spypart").
function timerFinished(name)
  if messageTimerFinished(name) then return end
end

-- Nothing here takes a held item: it is answered anywhere in the view.
refuse("_view")

if logicImageClick("ie03") then
  if logicTaskExist("tengine02") then
    actionImageToItem("ie03", "e11")
    actionSetGlobal("c1_spypart", 1)
    actionSound("sfxSpyPick")
  else
    say("msg_part")
  end
end
if logicSectorClick("_lamp") then
  actionImageShow("lampon", not logicImageVisible("lampon"))
  actionSound("sfxSpyLamp")
end
