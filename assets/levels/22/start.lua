-- Scene 22 is set up: its messages, the panel's blinking lamp and a hint flyer by the card table.
dofile("scripts/scenemessages.lua")
dofile("scripts/scenehints.lua")
dofile("scripts/chapter2.lua")
sceneMessages {
  banners = { "msg_fuses", "msg_panel", "msg_shut21", "msg_lit22", "msg_lamp22", "msg_nouse", "msg_already" },
  holdable = { "pazzle", "fuse21", "key22", "valve21" },
  refusal = "sfxC2NoUse",
}
actionAnimationAdd("lamp22")
actionTipAdd(290, 480, 120)
