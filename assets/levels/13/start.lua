-- Scene 13 is set up: its messages, the pump, its hanging rope and a hint flyer by the gear.
dofile("scripts/scenemessages.lua")
dofile("scripts/scenehints.lua")
dofile("scripts/chapter1.lua")
sceneMessages {
  banners = { "msg_boiler", "msg_shut", "msg_photoopen", "msg_nouse", "msg_already", "msg_notyet" },
  holdable = { "gear", "valve", "key", "scoba12", "key11", "truba11", "e11", "ilamp11", "pazzle" },
  refusal = "sfxC1NoUse",
}
actionAnimationAdd("pump")
actionRopeVerticalAdd(860, 120, 160)
actionTipAdd(560, 520, 120)
