-- The peep view of scene 41: three weights for the scales, a piece of scene 43's stand and two pieces of scene 42's
-- "cost" object, each taken only while its task is asked for, and two picture pieces, taken at any time.
function timerFinished(name)
  messageTimerFinished(name)
end

-- Nothing here takes a held item: it is answered anywhere in the view.
refuse("_view")

local function take(picture, task, item)
  if logicTaskExist(task) and logicImageClick(picture) then
    actionImageToItem(picture, item)
    actionSound("sfxSpyPick")
  end
end
take("iwt1", "twt41", "wt41")
take("iwt2", "twt41", "wt41")
take("iwt3", "twt41", "wt41")
take("islon", "tslon43", "slon43")
take("icost1", "tcost42", "cost42")
take("icost2", "tcost42", "cost42")
for _, piece in ipairs({ "pazzle01", "pazzle02" }) do
  if logicImageClick(piece) then
    actionImageToItem(piece, "pazzle")
    actionSound("sfxSpyPick")
  end
end
