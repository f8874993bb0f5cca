-- The messages of the sample's own scenes, loaded by a scene's start into the state its logic runs in. The scene
-- names its message banners (hidden pictures "msg_*" whose words are the strings table's rows of the same names),
-- what a player may hold there and the sound that refuses an item. say shows one banner for a few seconds, the
-- newest in place of the one before; refuse answers a held item used on a sector that does not take it. The
-- logic's timerFinished hands the timer "msg" to messageTimerFinished. Every visit starts with no banner shown.
local banners, holdable, refusal = {}, {}, nil
local pending = 0

function sceneMessages(setup)
  banners = setup.banners or {}
  holdable = setup.holdable or {}
  refusal = setup.refusal
  pending = 0
  for _, name in ipairs(banners) do
    if logicImageVisible(name) then actionImageShowFast(name, false) end
  end
end

function say(banner)
  for _, name in ipairs(banners) do
    if name ~= banner and logicImageVisible(name) then actionImageShow(name, false) end
  end
  actionImageShow(banner, true)
  pending = pending + 1
  actionTimer("msg", 4000)
end

-- right: the item the sector takes, if any; the others are answered. True when one was.
function refuse(sector, right)
  for _, item in ipairs(holdable) do
    if item ~= right and logicSectorItemClick(sector, item) then
      say("msg_nouse")
      if refusal then actionSound(refusal) end
      return true
    end
  end
  return false
end

-- A timer kept from an earlier run of the program has no count here: it hides what is shown.
function messageTimerFinished()
  pending = pending - 1
  if pending > 0 then return end
  pending = 0
  for _, name in ipairs(banners) do
    if logicImageVisible(name) then actionImageShow(name, false) end
  end
end
