-- Scene 14 is set up: its messages, the bubbling pipes and a hint flyer by the machine.
dofile("scripts/scenemessages.lua")
dofile("scripts/scenehints.lua")
dofile("scripts/chapter1.lua")
sceneMessages {
  banners = { "msg_bubbles", "msg_nouse" },
  holdable = { "gear", "valve", "key", "scoba12", "key11", "truba11", "e11", "ilamp11", "pazzle" },
  refusal = "sfxC1NoUse",
}
actionAnimationAdd("pipes")
actionTipAdd(480, 340, 140)
