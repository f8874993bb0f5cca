-- Scene 14: the machine opens the rising bubbles, which carry the rest of the engine's "e" set into the panel
-- once scene 11's engine asks for it; the lamps are taken once its box asks for them and the tutorial is over; the
-- way on the left leads back to scene 13. The banners "msg_*" (scripts/scenemessages.lua) answer the machine
-- clicked too early and a thing used on it or on the way. The hint (scripts/scenehints.lua) points at what may be
-- taken, then at the machine while the engine waits for the bubbles' parts, else at the way back; the room keeps
-- what is left in it for the hints of scenes 12 and 13.
function timerFinished(name)
  if messageTimerFinished(name) then return end
end

function minigameFinished(name)
  if name == "14bubbles" then
    actionSetGlobal("c1_bubbles", 1)
    actionSound("sfxC1Machine")
  end
end

refuse("_bubbles")
refuse("_back")

if logicSectorClick("_bubbles") then
  if logicTaskExist("tengine02") then
    actionMgBubbles("14bubbles", "e11")
  else
    say("msg_bubbles")
  end
end
if logicSectorClick("_back") then
  actionChangeLevel("13", -1024, 0)
end
if lampsWanted() then
  for _, lamp in ipairs({ "lamp06", "lamp07", "lamp08", "lamp09" }) do
    if logicImageClick(lamp) then actionImageToItem(lamp, "ilamp11") end
  end
end
local pieces = { "pazzle08", "pazzle21", "pazzle22", "pazzle23", "pazzle24", "pazzle25" }
takePieces(pieces)

keepLeft("14", { free = pieces, lamps = { "lamp06", "lamp07", "lamp08", "lamp09" } })
if logicTaskExist("tengine02") and actionGetGlobal("c1_bubbles") == 0 then hintAt("machine") end
if actionGetGlobal("Part1Finish") == 0 then hintAt("wayback") end
