-- Scene 21 is set up: its messages, the turning wheel and a hint flyer by the signal post.
dofile("scripts/scenemessages.lua")
dofile("scripts/scenehints.lua")
dofile("scripts/chapter2.lua")
sceneMessages {
  banners = { "msg_monitor", "msg_monitorpipes", "msg_monitorsignal", "msg_valve", "msg_pipes", "msg_takevalve21",
              "msg_gear21", "msg_nouse", "msg_already" },
  holdable = { "pazzle", "fuse21", "key22", "valve21" },
  refusal = "sfxC2NoUse",
}
actionAnimationAdd("wheel21")
actionTipAdd(200, 210, 120)
