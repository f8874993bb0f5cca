-- The peep view of scene 41 opens with its fan turning and its messages hidden; any of the chapter's items may be
-- held over it.
dofile("scripts/scenemessages.lua")
sceneMessages {
  banners = { "msg_weight", "msg_elephant", "msg_bone", "msg_nouse" },
  holdable = { "pazzle", "cost42", "key43", "more44", "ship44", "pento44", "slon43", "wt41" },
}
actionAnimationAdd("fan")
