-- The peep view of scene 52: the tile and the water piece, and, once scene 51's valves have drained
-- the cistern, the key, the clock's arrow and two picture pieces. Each is taken once a task asks for it; until then
-- a message (the banner note) says what it is.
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

take("plitka01", "tplitka52", "plitka52", "msg_tile")
take("water01", "twater51", "water51", "msg_water")
take("key01", "tkey52", "key52", "msg_key")
take("arrow01", "tclock54", "arrow54", "msg_hand")
take("pazzle01", nil, "pazzle")
take("pazzle02", nil, "pazzle")
