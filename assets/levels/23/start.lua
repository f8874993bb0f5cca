-- Scene 23 is set up: the chapter's three tasks on the first visit, the turning gears and a hint flyer by the
-- rings.
if actionGetGlobal("c2_tasks") == 0 then
  actionSetGlobal("c2_tasks", 1)
  actionTaskAdd("tfuse22", "fuse21", 3, "", 0)
  actionTaskAdd("tdoor22", "key22", 1, "", 0)
  actionTaskAdd("tvalve21", "valve21", 1, "", 0)
end
actionAnimationAdd("gears23")
actionTipAdd(510, 260, 120)
