-- Scene 12 is set up: its tasks on the first visit, the wheel, the rope and a hint flyer over the yard.
if actionGetGlobal("c1_boiler") == 0 and not logicTaskExist("boiler") then
  actionTaskAdd("boiler", "gear", 2, "valve", 1)
end
if actionGetGlobal("c1_hatch") == 0 and not logicTaskExist("hatch") then
  actionTaskAdd("hatch", "key", 1, "", 0)
end
actionAnimationAdd("wheel")
actionRopeAdd(560, 440, 720, 440)
actionTipAdd(400, 420, 160)
-- The player is in a game from the first scene on: the main menu offers "continue".
if actionGetGlobal("PlayerInGame") ~= 1 then actionSetGlobal("PlayerInGame", 1) end
-- Through the door of scene 11 the tutorial goes on: the engine may be repaired now, and a moment later (or as
-- the player leaves, when the timer fires at once) the diving gear is asked for.
if actionGetGlobal("tutor") == 3 then actionSetGlobal("tutor", 4) end
if actionGetGlobal("tutor") >= 4 and actionGetGlobal("taskScoba") == 0 then actionTimer("scoba", 2000) end
