-- Scene 23 is set up: its messages, the chapter's three tasks on the first visit with a new task of 25 picture pieces
-- in place of chapter 1's, the turning gears and a hint flyer by the rings.
dofile("scripts/scenemessages.lua")
dofile("scripts/scenehints.lua")
dofile("scripts/chapter2.lua")
sceneMessages {
  banners = { "msg_lock", "msg_locked", "msg_takekey22", "msg_rings", "msg_ringsopen", "msg_gears23", "msg_nouse",
              "msg_already" },
  holdable = { "pazzle", "fuse21", "key22", "valve21" },
  refusal = "sfxC2NoUse",
}
if actionGetGlobal("c2_tasks") == 0 then
  actionSetGlobal("c2_tasks", 1)
  actionTaskDel("pazzle")
  actionTaskAdd("pazzle", "pazzle", 25, "", 0)
  actionTaskAdd("tfuse22", "fuse21", 3, "", 0)
  actionTaskAdd("tdoor22", "key22", 1, "", 0)
  actionTaskAdd("tvalve21", "valve21", 1, "", 0)
  -- The chapter's first card, until the first thing is taken.
  actionImageShow("t_chapter", true)
end
actionAnimationAdd("gears23")
actionTipAdd(510, 260, 120)
