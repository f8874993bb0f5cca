-- The peep view of scene 54: the clock piece on the shelf, taken once the clock's task asks for it, and three
-- picture pieces; until the clock asks for its piece a message (the banner note) says what it is.
function timerFinished(name)
  if messageTimerFinished(name) then return end
end

-- Nothing here takes a held item: it is answered anywhere in the view.
refuse("_view")

function take(picture, task, item, note)
  if not logicImageClick(picture) then return end
  if task == nil or logicTaskExist(task) then
    actionImageToItem(picture, item)
    actionSound("sfxSpyPick")
  else
    say(note)
  end
end

take("clock01", "tclock54", "clock54", "msg_clock")
take("pazzle01", nil, "pazzle")
take("pazzle02", nil, "pazzle")
take("pazzle03", nil, "pazzle")
