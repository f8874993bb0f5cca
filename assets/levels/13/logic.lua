-- Scene 13: the second gear, the gate back to scene 12, the torn photograph that opens the jigsaw with the picture
-- pieces collected so far, and the door to scene 14 that the whole photograph opens. The pipe's pieces are taken
-- once scene 11's engine asks for them, the lamps once its box does and the tutorial is over. The banners "msg_*"
-- (scripts/scenemessages.lua) say where used items went and answer a thing used where it does not go. The hint
-- (scripts/scenehints.lua) points at what may be taken, then at the photograph until it is whole, then at the door
-- while scene 14 holds something to do, else at the gate; the room keeps what is left in it for scene 12's hint.
function boilerPart()
  actionSetGlobal("c1_parts", actionGetGlobal("c1_parts") + 1)
  if actionGetGlobal("c1_parts") == 3 then actionTimer("boiler", 1500) end
end

function timerFinished(name)
  if messageTimerFinished(name) then return end
  if name == "boiler" then
    actionTaskDel("boiler")
    actionSetGlobal("c1_boiler", 1)
    say("msg_boiler")
  end
end

function minigameFinished(name)
  if name == "13photo" then
    actionSetGlobal("c1_photo", 1)
    actionImageShow("door14", false)
    actionImageShow("door14done", true)
    actionSectorEnable("_door14", true)
    actionSound("sfxC1Photo")
    say("msg_photoopen")
  end
end

-- The pieces are the jigsaw's own: used on the photograph they open it, as a click does.
refuse("_photo", actionGetGlobal("c1_photo") == 0 and "pazzle" or nil)
refuse("_door14")
refuse("_gate")

if logicImageClick("gear2") then
  actionImageToItem("gear2", "gear")
  actionSound("sfxC1Pump")
  boilerPart()
end
if logicSectorClick("_gate") then
  actionChangeLevel("12", -1024, 0)
end
if actionGetGlobal("c1_photo") == 0 and (logicSectorItemClick("_photo", "pazzle") or logicSectorClick("_photo")) then
  actionMgPhoto("13photo", "pazzle")
end
-- The door answers while it is shut; open, it leads to scene 14.
if logicSectorClick("_door14") then
  if logicImageVisible("door14done") then
    actionChangeLevel("14", 1024, 0)
  else
    say("msg_shut")
  end
end
for _, piece in ipairs({ "truba05", "truba06", "truba07", "truba08" }) do
  if pipesWanted() then
    if logicImageClick(piece) then actionImageToItem(piece, "truba11") end
  else
    answerClick(piece, "msg_notyet")
  end
end
if actionGetGlobal("c1_photo") == 1 and logicSectorClick("_photo") then say("msg_already") end
if lampsWanted() then
  for _, lamp in ipairs({ "lamp02", "lamp03", "lamp04", "lamp05" }) do
    if logicImageClick(lamp) then actionImageToItem(lamp, "ilamp11") end
  end
end
local pieces = { "pazzle07", "pazzle15", "pazzle16", "pazzle17", "pazzle18", "pazzle19", "pazzle20" }
takePieces(pieces)

local free = withPieces({ "gear2" }, pieces)
keepLeft("13", {
  free = free,
  lamps = { "lamp02", "lamp03", "lamp04", "lamp05" },
  pipes = { "truba05", "truba06", "truba07", "truba08" },
})
if actionGetGlobal("c1_photo") == 0 then hintAt("photo") end
if actionGetGlobal("Part1Finish") == 0 then
  if logicImageVisible("door14done") and workLeftIn("14") then hintAt("door14done") end
  hintAt("gate")
end
