-- Scene 12 is set up: its messages, its tasks on the first visit, the wheel, the rope and a hint flyer over the
-- yard.
dofile("scripts/scenemessages.lua")
dofile("scripts/scenehints.lua")
dofile("scripts/chapter1.lua")
sceneMessages {
  banners = { "msg_boiler", "msg_hatch", "msg_dive", "msg_glint", "msg_scoba", "msg_shut", "msg_opened", "msg_nouse",
              "msg_hatchlocked", "msg_takekey", "msg_divelater", "msg_already", "msg_notyet", "msg_boilerwants" },
  notes = { "msg_flyers" },
  holdable = { "gear", "valve", "key", "scoba12", "key11", "truba11", "e11", "ilamp11", "pazzle" },
  refusal = "sfxC1NoUse",
}
if actionGetGlobal("c1_boiler") == 0 and not logicTaskExist("boiler") then
  actionTaskAdd("boiler", "gear", 2, "valve", 1)
end
if actionGetGlobal("c1_hatch") == 0 and not logicTaskExist("hatch") then
  actionTaskAdd("hatch", "key", 1, "", 0)
end
-- The boiler filled in the pump room shows so here.
if actionGetGlobal("c1_boiler") == 1 and logicImageVisible("boiler") then
  actionImageShowFast("boiler", false)
  actionImageShowFast("boilerdone", true)
end
actionAnimationAdd("wheel")
actionRopeAdd(560, 440, 720, 440)
actionTipAdd(400, 420, 160)
-- The first visit says what the small flyers are for, beside the meter they fill when caught.
if actionGetGlobal("c1_flyers") == 0 then
  actionSetGlobal("c1_flyers", 1)
  note("msg_flyers")
end
-- The player is in a game from the first scene on: the main menu offers "continue".
if actionGetGlobal("PlayerInGame") ~= 1 then actionSetGlobal("PlayerInGame", 1) end
-- Through the door of scene 11 the tutorial goes on: the engine may be repaired now, and a moment later (or as
-- the player leaves, when the timer fires at once) the diving gear is asked for.
if actionGetGlobal("tutor") == 3 then actionSetGlobal("tutor", 4) end
if actionGetGlobal("tutor") >= 4 and actionGetGlobal("taskScoba") == 0 then actionTimer("scoba", 2000) end
