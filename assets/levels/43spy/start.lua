-- The peep view of scene 43 opens with its messages hidden; its pieces wait on the quay, and any of the chapter's
-- items may be held over it.
dofile("scripts/scenemessages.lua")
sceneMessages {
  banners = { "msg_ship", "msg_shape", "msg_nouse" },
  holdable = { "pazzle", "cost42", "key43", "more44", "ship44", "pento44", "slon43", "wt41" },
}
