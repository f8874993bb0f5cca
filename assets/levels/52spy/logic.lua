-- The peep view of scene 52: the tile and the water piece on the ledge, and, once scene 51's valves have drained
-- the cistern, the key, the clock's arrow and two picture pieces. Each is taken once a task asks for it.
function take(picture, task, item, note)
  if not logicImageClick(picture) then return end
  if task == nil or logicTaskExist(task) then
    actionImageToItem(picture, item)
    actionSound("sfxSpyPick")
  else
    actionMsg(note)
  end
end

take("plitka01", "tplitka52", "plitka52", "A loose tile lies on the ledge")
take("water01", "twater51", "water51", "Something glints on the ledge")
take("key01", "tkey52", "key52", "A key lies at the bottom of the cistern")
take("arrow01", "tclock54", "arrow54", "A clock hand lies at the bottom of the cistern")
take("pazzle01", nil, "pazzle")
take("pazzle02", nil, "pazzle")
