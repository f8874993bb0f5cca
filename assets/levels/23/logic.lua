-- Scene 23: the first fuse, the rings that open the ball rings and with them the door to scene 24, and the locked
-- door to scene 22 that the key from scene 24 opens. The fuses are counted here and in scenes 22 and 24, so that
-- the panel of scene 22 knows when all three are in. Messages (scripts/scenemessages.lua) say where the key went and
-- answer a shut door and a thing used where it does not go. The hint (scripts/scenehints.lua) points at what may be
-- taken, then at the rings until they turn, at the locked door once the key is taken, then at the door to scene 24
-- while the gallery holds something to do, else at the door to scene 22 while the rooms beyond it do.
function timerFinished(name)
  if messageTimerFinished(name) then return end
end

function minigameFinished(name)
  if name == "23circle" then
    actionSetGlobal("c2_circle", 1)
    actionImageShow("door24", false)
    actionImageShow("door24done", true)
    actionSectorEnable("_door24", true)
    actionSound("sfxC2Door")
    say("msg_ringsopen")
  end
end

-- Asked first, so that a plain click's rule below has the last word on the pointer's icon.
refuse("_rings")
refuse("_door24")
refuse("_door22", actionGetGlobal("c2_door22") == 0 and "key22" or nil)

-- What moves by itself answers any click with words that say so, and the pointer shows no sign of something to do
-- over it, which would say otherwise.
if logicSectorAnyClick("_gears") then say("msg_gears23") end

local took = false
if logicImageClick("fuse1") then
  actionImageToItem("fuse1", "fuse21")
  actionSetGlobal("c2_fuses", actionGetGlobal("c2_fuses") + 1)
  took = true
end
if actionGetGlobal("c2_circle") == 0 and logicSectorClick("_rings") then
  actionSound("sfxC2Rings")
  actionMgCircle("23circle")
end
if actionGetGlobal("c2_circle") == 1 and logicSectorClick("_rings") then say("msg_already") end
-- The door answers while it is shut, pointing at the rings that open it; open, it leads to scene 24.
if logicSectorClick("_door24") then
  if logicImageVisible("door24done") then
    actionChangeLevel("24", 1024, 0)
  else
    say("msg_rings")
  end
end
if actionGetGlobal("c2_door22") == 0 and logicSectorItemClick("_door22", "key22") then
  actionItemDel("key22")
  actionTaskDel("tdoor22")
  actionSetGlobal("c2_door22", 1)
  actionImageShow("door22", false)
  actionImageShow("door22done", true)
  actionSound("sfxC2Lock")
  say("msg_lock")
end
if actionGetGlobal("c2_door22") == 0 and logicSectorClick("_door22") then
  sayWants("msg_locked", "key22")
end
if actionGetGlobal("c2_door22") == 1 and logicSectorClick("_door22") then
  actionChangeLevel("22", -1024, 0)
end
local pieces = { "pazzle01", "pazzle02", "pazzle03", "pazzle04", "pazzle05", "pazzle06", "pazzle07" }
if takePieces(pieces) then took = true end
-- The chapter's first card has been read once the player takes a first thing.
if took and logicImageVisible("t_chapter") then actionImageShow("t_chapter", false) end

local free = withPieces({ "fuse1" }, pieces)
keepLeft("23", { free = free })
if actionGetGlobal("c2_circle") == 0 then hintAt("rings") end
if actionGetGlobal("c2_door22") == 0 and actionGetGlobal("c2_haskey") == 1 then hintAt("door22") end
if actionGetGlobal("Part2Finish") == 0 then
  if logicImageVisible("door24done") and workLeftIn("24") then hintAt("door24done") end
  if logicImageVisible("door22done") and (workLeftIn("22") or workLeftIn("21")) then hintAt("door22done") end
end
