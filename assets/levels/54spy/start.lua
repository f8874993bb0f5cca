-- The peep view of scene 54 keeps what the player took in the pictures' saved flags; its messages start hidden, and
-- any of the chapter's items may be held over it.
dofile("scripts/scenemessages.lua")
sceneMessages {
  banners = { "msg_clock", "msg_nouse" },
  holdable = { "pazzle", "clock54", "arrow54", "key52", "plitka52", "water51" },
}
