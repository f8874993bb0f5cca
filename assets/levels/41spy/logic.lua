-- The peep view of scene 41: three weights for the scales, a piece of scene 43's stand and two pieces of scene 42's
-- "cost" object, each taken only while its task is asked for, and until then a message says what it is; and two
-- picture pieces, taken at any time.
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
take("iwt1", "twt41", "wt41", "msg_weight")
take("iwt2", "twt41", "wt41", "msg_weight")
take("iwt3", "twt41", "wt41", "msg_weight")
take("islon", "tslon43", "slon43", "msg_elephant")
take("icost1", "tcost42", "cost42", "msg_bone")
take("icost2", "tcost42", "cost42", "msg_bone")
for _, piece in ipairs({ "pazzle01", "pazzle02" }) do
  if logicImageClick(piece) then
    actionImageToItem(piece, "pazzle")
    actionSound("sfxSpyPick")
  end
end
