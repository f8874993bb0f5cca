-- The peep view of scene 11 opens with its fan turning and its messages hidden; any of the chapter's items may be
-- held over it.
dofile("scripts/scenemessages.lua")
sceneMessages {
  banners = { "msg_part", "msg_nouse" },
  holdable = { "gear", "valve", "key", "scoba12", "key11", "truba11", "e11", "ilamp11", "pazzle" },
  refusal = "sfxC1NoUse",
}
actionAnimationAdd("fan")
