-- The peep view of scene 54 keeps what the player took in the pictures' saved flags; its message starts hidden.
dofile("scripts/scenemessages.lua")
sceneMessages { banners = { "msg_cog" } }
