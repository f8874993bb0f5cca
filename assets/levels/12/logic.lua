-- Scene 12: pick up the gear, the valve and the key; the key opens the hatch, and the door opens a little later.
-- Once the boiler's three parts have landed in the panel its task is done (the same in scene 13). With the diving
-- gear the pool gives up the engine's key, and the pipe's pieces are taken once scene 11's engine asks for them.
-- Messages (scripts/scenemessages.lua) say where used items went and answer a thing used where it does not go. The
-- hint (scripts/scenehints.lua) points at what may be taken, then at the hatch or the pool when their item is in the
-- panel, then at the door while the rooms beyond hold something to do, else at the way down.
function boilerPart()
  actionSetGlobal("c1_parts", actionGetGlobal("c1_parts") + 1)
  if actionGetGlobal("c1_parts") == 3 then actionTimer("boiler", 1500) end
end

-- Clicked with nothing held, the locked hatch says what it wants, or to take the key from the panel: a wrong use drops the held item back, so a
-- player who tried the key elsewhere first meets the hatch empty-handed. Asked before the item rules, which then
-- keep the pointer's icon that asks for an item.
if logicSectorClick("_hatch") then sayWants("msg_hatchlocked", "key") end
-- Asked first, so that a plain click's rule below has the last word on the pointer's icon.
refuse("_hatch", "key")
refuse("_pool", "scoba12")
refuse("_door")
refuse("_down")

if logicImageClick("gear1") then
  actionImageToItem("gear1", "gear")
  actionSound("sfxC1Gear")
  boilerPart()
end
if logicImageClick("valve") then
  actionImageToItem("valve", "valve")
  actionSound("sfxC1Gear")
  boilerPart()
end
if logicImageClick("key") then
  actionImageToItem("key", "key")
  actionSound("sfxC1Gear")
end
if logicSectorItemClick("_hatch", "key") then
  actionItemDel("key")
  actionTaskDel("hatch")
  actionSetGlobal("c1_hatch", 1)
  actionImageShow("hatch", false)
  actionImageShow("hatchdone", true)
  actionSectorEnable("_hatch", false)
  actionFxAdd("steam", 340, 280)
  actionSound("sfxC1Hatch")
  say("msg_hatch")
  actionTimer("door", 1500)
end
-- The door answers while it is shut; open, it leads to scene 13.
if logicSectorClick("_door") then
  if logicImageVisible("doordone") then
    actionChangeLevel("13", 1024, 0)
  else
    say("msg_shut")
  end
end
if logicSectorClick("_down") then
  actionChangeLevel("11", 0, 768)
end

-- The key lies at the bottom of the pool; it is brought up only once the engine waits for it, so that it lands
-- in the engine's task. Clicked, the pool shows that something lies there.
if actionGetGlobal("c1_dive") == 0 and logicSectorClick("_pool") then
  say("msg_glint")
end
if logicSectorItemClick("_pool", "scoba12") then
  if logicTaskExist("tengine01") then
    actionImageShow("key11", true)
    actionImageToItem("key11", "key11")
    actionTaskDel("scoba")
    actionSetGlobal("c1_dive", 1)
    actionSound("sfxC1Dive")
    say("msg_dive")
  else
    say("msg_divelater")
  end
end
for _, piece in ipairs({ "truba02", "truba03", "truba04" }) do
  if logicTaskExist("tengine02") then
    if logicImageClick(piece) then actionImageToItem(piece, "truba11") end
  else
    answerClick(piece, "msg_notyet")
  end
end
-- What is done or waits for what the yard gives says so.
answerClick("boiler", "msg_boilerwants")
answerClick("boilerdone", "msg_already")
answerClick("hatchdone", "msg_already")
if actionGetGlobal("c1_dive") == 1 and logicSectorClick("_pool") then say("msg_already") end
takePieces({ "pazzle06", "pazzle09", "pazzle10", "pazzle11", "pazzle12", "pazzle13", "pazzle14" })

-- The next thing to use here: the key on the hatch, the diving gear, whole (scene 11 says so), on the pool once the
-- engine waits for its key. Then the way on while the rooms beyond hold something to do, else the way down.
if logicTaskExist("hatch") and not logicImageVisible("key") then hintAt("hatch") end
if actionGetGlobal("c1_dive") == 0 and actionGetGlobal("c1_suit") == 1 and logicTaskExist("tengine01") then
  hintAt("pool")
end
if actionGetGlobal("Part1Finish") == 0 then
  if logicImageVisible("doordone") and (workLeftIn("13") or workLeftIn("14")) then hintAt("doordone") end
  hintAt("waydown")
end

function timerFinished(name)
  if messageTimerFinished(name) then return end
  if name == "boiler" then
    actionTaskDel("boiler")
    actionSetGlobal("c1_boiler", 1)
    actionImageShow("boiler", false)
    actionImageShow("boilerdone", true)
    say("msg_boiler")
  end
  -- The hatch's steam pushes the door open, and the yard says so: the door changes a moment after the hatch.
  if name == "door" then
    actionImageShow("door", false)
    actionImageShow("doordone", true)
    actionSectorEnable("_door", true)
    actionSound("sfxC1Door")
    say("msg_opened")
  end
  -- The tutorial's fifth stage: scene 11 now points at the pieces of the diving gear.
  if name == "scoba" and actionGetGlobal("taskScoba") == 0 then
    actionSetGlobal("taskScoba", 1)
    if actionGetGlobal("tutor") == 4 then actionSetGlobal("tutor", 5) end
    actionTaskAdd("scoba", "scoba12", 3, "", 0)
    say("msg_scoba")
  end
end
