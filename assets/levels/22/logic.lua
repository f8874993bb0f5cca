-- Scene 22: the third fuse; the card table, whose pairs leave three clue cards and are never reported, so it opens
-- again as often as the player likes; the torn picture with the valve behind it; the panel that takes the three
-- fuses and then opens the indicator panel, and the door to scene 21 that the lit panel opens; the way on the right
-- leads back to scene 23. Messages (scripts/scenemessages.lua) say where the fuses went, that the lamps are next and
-- that the lit lamps opened the door, point a shut door at the panel's lamps and answer a thing used where it does
-- not go. The hint
-- (scripts/scenehints.lua) points at what may be taken, then at the torn picture, the panel once the three fuses are taken and then its indicators, then at the door while scene 21 holds
-- something to do, else at the way back while scenes 23 and 24 do; the card table, which has no goal, is no target.
function timerFinished(name)
  if messageTimerFinished(name) then return end
end

function minigameFinished(name)
  if name == "22samo" then
    actionSetGlobal("c2_samo", 1)
    actionImageShow("valve21", true)
    actionSound("sfxC2Picture")
  end
  if name == "22ads" then
    actionSetGlobal("c2_ads", 1)
    actionImageShow("door21", false)
    actionImageShow("door21done", true)
    actionSectorEnable("_door21", true)
    actionSound("sfxC2Door")
    say("msg_lit22")
  end
end

-- Asked first, so that a plain click's rule below has the last word on the pointer's icon.
refuse("_panel", actionGetGlobal("c2_panel") == 0 and "fuse21" or nil)
refuse("_cards")
refuse("_samo")
refuse("_door21")
refuse("_to23")
refuse("_lamp")

-- What moves by itself answers a click, so that it does not look like something still to do.
if logicSectorClick("_lamp") then say("msg_lamp22") end

if logicImageClick("fuse3") then
  actionImageToItem("fuse3", "fuse21")
  actionSetGlobal("c2_fuses", actionGetGlobal("c2_fuses") + 1)
end
if logicImageClick("valve21") then
  actionImageToItem("valve21", "valve21")
  actionSetGlobal("c2_hasvalve", 1)
end
if logicSectorClick("_cards") then
  actionSound("sfxC2Cards")
  actionMgPair("22pair")
end
if actionGetGlobal("c2_samo") == 0 and logicSectorClick("_samo") then
  actionMgPhotoExt("22samo")
end
if actionGetGlobal("c2_samo") == 1 and logicSectorClick("_samo") then say("msg_already") end
if actionGetGlobal("c2_panel") == 0 and logicSectorItemClick("_panel", "fuse21") then
  if actionGetGlobal("c2_fuses") >= 3 then
    actionItemDel("fuse21")
    actionTaskDel("tfuse22")
    actionSetGlobal("c2_panel", 1)
    actionImageShow("panel", false)
    actionImageShow("paneldone", true)
    actionSound("sfxC2Fuse")
    say("msg_panel")
  else
    say("msg_fuses")
  end
end
if actionGetGlobal("c2_panel") == 0 and logicSectorClick("_panel") then
  say("msg_fuses")
end
if actionGetGlobal("c2_panel") == 1 and actionGetGlobal("c2_ads") == 0 and logicSectorClick("_panel") then
  actionMgAds("22ads")
end
if actionGetGlobal("c2_ads") == 1 and logicSectorClick("_panel") then say("msg_already") end
-- The door answers while it is shut; open, it leads to scene 21.
if logicSectorClick("_door21") then
  if logicImageVisible("door21done") then
    actionChangeLevel("21", -1024, 0)
  else
    say("msg_shut21")
  end
end
if logicSectorClick("_to23") then
  actionChangeLevel("23", 1024, 0)
end
local pieces = { "pazzle14", "pazzle15", "pazzle16", "pazzle17", "pazzle18", "pazzle19" }
takePieces(pieces)

local free = withPieces({ "fuse3", "valve21" }, pieces)
keepLeft("22", { free = free })
if actionGetGlobal("c2_samo") == 0 then hintAt("samo") end
if actionGetGlobal("c2_panel") == 0 and actionGetGlobal("c2_fuses") >= 3 then hintAt("panel") end
if actionGetGlobal("c2_panel") == 1 and actionGetGlobal("c2_ads") == 0 then hintAt("paneldone") end
if actionGetGlobal("Part2Finish") == 0 then
  if logicImageVisible("door21done") and workLeftIn("21") then hintAt("door21done") end
  if workLeftIn("23") or workLeftIn("24") then hintAt("wayback") end
end
