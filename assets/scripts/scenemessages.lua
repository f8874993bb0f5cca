-- The messages of the sample's own scenes, loaded by a scene's start into the state its logic runs in. The scene
-- names its message banners (hidden pictures "msg_*" whose words are the strings table's rows of the same names),
-- its notes (banners of their own place, such as the one beside the hint meter), what a player may hold there and the
-- sound that refuses an item. say shows one message for a few seconds, the newest in place of the one before; sayWants
-- says what a sector wants, or to take it from the panel when it is there; note shows a note for a while beside
-- them; refuse answers a held item used on a sector that does not take it. The logic's timerFinished hands every
-- timer to messageTimerFinished first. Every visit starts with none shown, and a puzzle's close-up hides them.
-- takePieces is the scenes' one rule for the picture pieces that lie about. The compiled scenes call these same
-- functions through the scene API, which runs this file in their logic's state.
local banners, notes, holdable, refusal = {}, {}, {}, nil
local pending = 0
local kMessageMs, kNoteMs = 4000, 12000

function sceneMessages(setup)
  banners = setup.banners or {}
  notes = setup.notes or {}
  holdable = setup.holdable or {}
  refusal = setup.refusal
  pending = 0
  hideMessages()
end

-- Hides what is shown of them at once: the words belong to the room, and a puzzle's close-up that opens over it
-- shows none of them.
function hideMessages()
  for _, list in ipairs({ banners, notes }) do
    for _, name in ipairs(list) do
      if logicImageVisible(name) then actionImageShowFast(name, false) end
    end
  end
end

function say(banner)
  for _, name in ipairs(banners) do
    if name ~= banner and logicImageVisible(name) then actionImageShow(name, false) end
  end
  actionImageShow(banner, true)
  -- A run that only looks (a hint search, a tried click) starts no timer to count.
  if logicHoldsActions() then return end
  pending = pending + 1
  actionTimer("msg", kMessageMs)
end

-- Says what a sector wants (banner) to a click with nothing held. One of the items it takes (...) that is whole in
-- the panel is already the player's, to be picked up there: its banner "msg_take<item>" says to take it from the
-- panel and click here, where the banner would send the player looking for it.
function sayWants(banner, ...)
  for i = 1, select("#", ...) do
    local item = select(i, ...)
    if logicItemComplete ~= nil and logicItemComplete(item) then
      say("msg_take" .. item)
      return
    end
  end
  say(banner)
end

function note(name)
  actionImageShow(name, true)
  actionTimer("note " .. name, kNoteMs)
end

local function isOneOf(item, ...)
  for i = 1, select("#", ...) do
    if select(i, ...) == item then return true end
  end
  return false
end

-- ...: the items the sector takes, if any (nil for none); the others are answered. True when one was.
function refuse(sector, ...)
  for _, item in ipairs(holdable) do
    if not isOneOf(item, ...) and logicSectorItemClick(sector, item) then
      say("msg_nouse")
      if refusal then actionSound(refusal) end
      return true
    end
  end
  return false
end

-- True for the timers of the messages and notes, which it ends. A message timer kept from an earlier run of the
-- program has no count here: it hides what is shown.
function messageTimerFinished(timer)
  if timer:sub(1, 5) == "note " then
    actionImageShow(timer:sub(6), false)
    return true
  end
  if timer ~= "msg" then return false end
  pending = pending - 1
  if pending > 0 then return true end
  pending = 0
  for _, name in ipairs(banners) do
    if logicImageVisible(name) then actionImageShow(name, false) end
  end
  return true
end

-- Answers a click on the picture with the banner, as for a thing not wanted yet or one whose work is done; the hint
-- never points there for it.
function answerClick(picture, banner)
  if not logicHintSearch() and logicImageClick(picture) then say(banner) end
end

-- The picture pieces of the list: a click on one takes its finished form to the piece task; true when one was. In a
-- hint search the clicks name the pieces still shown.
function takePieces(pieces)
  local took = false
  for _, piece in ipairs(pieces) do
    if logicImageClick(piece) then
      actionImageShow(piece, false)
      actionImageShow(piece .. "done", true)
      actionImageToItem(piece .. "done", "pazzle")
      took = true
    end
  end
  return took
end
