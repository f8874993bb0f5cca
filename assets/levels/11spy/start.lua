-- The peep view of scene 11 opens with its fan turning and its message hidden.
dofile("scripts/scenemessages.lua")
sceneMessages { banners = { "msg_part" } }
actionAnimationAdd("fan")
