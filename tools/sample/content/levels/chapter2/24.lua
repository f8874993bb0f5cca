-- Chapter 2, scene 24: the gallery, right of scene 23. The picture on the wall opens the sliding picture ("24photo");
-- once it is whole the safe beside it opens and gives up the key to the door of scene 22. The jugs on the shelf open
-- the pouring vessels ("41box"), which have no goal and open as often as they are clicked. A fuse lies on the floor,
-- and six of the chapter's picture pieces; the way on the left ("wayback") leads back to scene 23. The banners say
-- what opens the shut safe ("msg_safe") and answer a thing used where it does not go ("msg_nouse"), as in scene 21.
folder "levels/24" {
    back { },
    image { "picture", kind = "plain", at = { 300, 120 }, size = { 260, 180 }, label = "picture" },
    image { "safe", kind = "door", done = true, at = { 680, 340 }, label = "safe" },
    image { "key22", kind = "item", hidden = true, at = { 704, 420 }, label = "key" },
    image { "fuse2", kind = "item", at = { 220, 540 }, label = "fuse" },
    image { "jugs", kind = "plain", at = { 600, 170 }, size = { 150, 90 }, label = "jugs" },
    image { "pazzle08", kind = "piece", done = true, at = { 120, 120 } },
    image { "pazzle09", kind = "piece", done = true, at = { 800, 110 } },
    image { "pazzle10", kind = "piece", done = true, at = { 110, 560 } },
    image { "pazzle11", kind = "piece", done = true, at = { 330, 560 } },
    image { "pazzle12", kind = "piece", done = true, at = { 560, 560 } },
    image { "pazzle13", kind = "piece", done = true, at = { 820, 560 } },
    image { "msg_safe", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_safe" },
    image { "msg_swing24", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_swing24" },
    image { "msg_nouse", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_nouse" },
    image { "msg_already", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_already" },
    sector { "_picture", over = "picture" },
    sector { "_jugs", over = "jugs" },
    sector { "_safe", over = "safe" },
    image { "wayback", kind = "plain", at = { 24, 300 }, size = { 64, 200 }, label = "back" },
    sector { "_back", at = { 24, 300 }, size = { 64, 200 } },
    anim { "pendulum", { layer = "bob", preset = "swing", ms = 1600, shape = "blob", size = { 40, 40 },
        at = { 480, 420 } } },
    -- The swinging ball invites a click: it answers that it swings by itself.
    sector { "_swing", at = { 452, 392 }, size = { 56, 56 }, label = "ball" },
    sounds { "sfxC2Picture", "sfxC2Safe" },
    ambient { clock = { volume = 0.3, loop = 1 } },
}
