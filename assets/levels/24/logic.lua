-- Scene 24: the second fuse, the picture that opens the sliding picture, and the safe that the whole picture opens
-- with the key to the door of scene 22 inside; the jugs open the pouring vessels, which have no goal; the way on
-- the left leads back to scene 23. Messages (scripts/scenemessages.lua) say what opens the shut safe and answer a
-- thing used where it does not go.
-- The hint (scripts/scenehints.lua) points at what may be taken, then at the picture until it is whole, then at the
-- way back while the other rooms hold something to do; the jugs, which have no goal, are no target.
function timerFinished(name)
  if messageTimerFinished(name) then return end
end

function minigameFinished(name)
  if name == "24photo" then
    actionSetGlobal("c2_photo", 1)
    actionImageShow("safe", false)
    actionImageShow("safedone", true)
    actionImageShow("key22", true)
    actionSound("sfxC2Safe")
  end
end

-- Asked first, so that a plain click's rule below has the last word on the pointer's icon.
refuse("_picture")
refuse("_jugs")
refuse("_safe")
refuse("_back")

-- What moves by itself answers any click with words that say so, and the pointer shows no sign of something to do
-- over it, which would say otherwise.
if logicSectorAnyClick("_swing") then say("msg_swing24") end

if logicImageClick("fuse2") then
  actionImageToItem("fuse2", "fuse21")
  actionSetGlobal("c2_fuses", actionGetGlobal("c2_fuses") + 1)
end
if logicImageClick("key22") then
  actionImageToItem("key22", "key22")
  actionSetGlobal("c2_haskey", 1)
end
if actionGetGlobal("c2_photo") == 0 and logicSectorClick("_picture") then
  actionSound("sfxC2Picture")
  actionMgPhotoSqrt("24photo")
end
-- Shut, the safe points at the picture that opens it.
if actionGetGlobal("c2_photo") == 0 and logicSectorClick("_safe") then
  say("msg_safe")
end
if actionGetGlobal("c2_photo") == 1 and (logicSectorClick("_picture") or logicSectorClick("_safe")) then
  say("msg_already")
end
if logicSectorClick("_jugs") then
  actionMgBox("41box")
end
if logicSectorClick("_back") then
  actionChangeLevel("23", -1024, 0)
end
local pieces = { "pazzle08", "pazzle09", "pazzle10", "pazzle11", "pazzle12", "pazzle13" }
takePieces(pieces)

local free = withPieces({ "fuse2", "key22" }, pieces)
keepLeft("24", { free = free })
if actionGetGlobal("c2_photo") == 0 then hintAt("picture") end
if actionGetGlobal("Part2Finish") == 0 and (workLeftIn("23") or workLeftIn("22") or workLeftIn("21")) then
  hintAt("wayback")
end
