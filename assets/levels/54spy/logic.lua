-- The peep view of scene 54: the clock piece on the shelf, taken once the clock's task asks for it, and three
-- picture pieces.
function take(picture, task, item, note)
  if not logicImageClick(picture) then return end
  if task == nil or logicTaskExist(task) then
    actionImageToItem(picture, item)
    actionSound("sfxSpyPick")
  else
    actionMsg(note)
  end
end

take("clock01", "tclock54", "clock54", "A small cog lies on the shelf")
take("pazzle01", nil, "pazzle")
take("pazzle02", nil, "pazzle")
take("pazzle03", nil, "pazzle")
