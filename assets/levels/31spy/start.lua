-- The peep view of the hall opens with its stars twinkling and its messages hidden.
dofile("scripts/scenemessages.lua")
sceneMessages { banners = { "msg_chart", "msg_postcard" } }
actionAnimationAdd("stars")
