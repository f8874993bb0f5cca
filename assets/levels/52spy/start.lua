-- The peep view of scene 52 keeps what the player took and what scene 51's valves changed in the pictures' saved
-- flags; its messages start hidden, and any of the chapter's items may be held over it.
dofile("scripts/scenemessages.lua")
sceneMessages {
  banners = { "msg_tile", "msg_water", "msg_key", "msg_hand", "msg_nouse" },
  holdable = { "pazzle", "clock54", "arrow54", "key52", "plitka52", "water51" },
}
