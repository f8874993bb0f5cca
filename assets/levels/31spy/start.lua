-- The peep view of the hall opens with its stars twinkling and its messages hidden; any of the chapter's items may
-- be held over it.
dofile("scripts/scenemessages.lua")
sceneMessages {
  banners = { "msg_chart", "msg_postcard", "msg_nouse" },
  holdable = { "pazzle", "apple32", "astro34", "code34", "mon33", "photo32", "post33", "table34" },
}
actionAnimationAdd("stars")
