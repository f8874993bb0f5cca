-- Scene 24 is set up: its messages, the pendulum and a hint flyer by the picture.
dofile("scripts/scenemessages.lua")
dofile("scripts/scenehints.lua")
dofile("scripts/chapter2.lua")
sceneMessages {
  banners = { "msg_safe", "msg_swing24", "msg_nouse", "msg_already" },
  holdable = { "pazzle", "fuse21", "key22", "valve21" },
  refusal = "sfxC2NoUse",
}
actionAnimationAdd("pendulum")
actionTipAdd(430, 210, 120)
