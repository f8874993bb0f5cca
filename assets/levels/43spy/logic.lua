-- The peep view of scene 43: three ship pieces and three shape pieces for scene 44, each taken only while its task
-- is asked for, and until then a message says what it is; and three picture pieces, taken at any time.
function timerFinished(name)
  messageTimerFinished(name)
end

-- Nothing here takes a held item: it is answered anywhere in the view.
refuse("_view")

local function take(picture, task, item, note)
  if not logicImageClick(picture) then return end
  if logicTaskExist(task) then
    actionImageToItem(picture, item)
    actionSound("sfxSpyPick")
  else
    say(note)
  end
end
take("iship1", "tmore44", "ship44", "msg_ship")
take("iship2", "tmore44", "ship44", "msg_ship")
take("iship3", "tmore44", "ship44", "msg_ship")
take("ipento1", "tpento44", "pento44", "msg_shape")
take("ipento2", "tpento44", "pento44", "msg_shape")
take("ipento3", "tpento44", "pento44", "msg_shape")
for _, piece in ipairs({ "pazzle01", "pazzle02", "pazzle03" }) do
  if logicImageClick(piece) then
    actionImageToItem(piece, "pazzle")
    actionSound("sfxSpyPick")
  end
end
