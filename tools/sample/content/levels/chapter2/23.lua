-- Chapter 2, scene 23: the ring hall, where the chapter begins. The rings on the wall open the ball rings
-- ("23circle"); once they turn the door on the right to scene 24 opens. The door on the left to scene 22 is locked
-- until the key from scene 24 opens it. One of the three fuses for the panel of scene 22 lies here; the chapter's
-- three tasks and its own task of 25 picture pieces are handed out on the first visit, with a card that says what to
-- do; seven of the pieces lie here. The banners "msg_*" carry the scene's messages, as in scene 21.
folder "levels/23" {
    back { },
    image { "rings", kind = "plain", at = { 400, 150 }, size = { 220, 220 }, label = "rings" },
    -- Clear of the items at the right edge, whose open list covered its word where it stood.
    image { "door24", kind = "door", done = true, at = { 700, 260 }, label = "door" },
    image { "door22", kind = "door", done = true, at = { 80, 260 }, label = "door" },
    image { "fuse1", kind = "item", at = { 560, 560 }, label = "fuse" },
    image { "pazzle01", kind = "piece", done = true, at = { 200, 90 } },
    image { "pazzle02", kind = "piece", done = true, at = { 680, 90 } },
    image { "pazzle03", kind = "piece", done = true, at = { 60, 480 } },
    image { "pazzle04", kind = "piece", done = true, at = { 440, 420 } },
    image { "pazzle05", kind = "piece", done = true, at = { 680, 450 } },
    image { "pazzle06", kind = "piece", done = true, at = { 340, 560 } },
    image { "pazzle07", kind = "piece", done = true, at = { 800, 520 } },
    -- The chapter's first card says what to do, below the rings and clear of what lies about.
    image { "t_chapter", kind = "banner", hidden = true, at = { 152, 638 }, size = { 720, 120 },
            text = "TUTOR_CHAPTER2" },
    image { "msg_lock", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_lock" },
    image { "msg_locked", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_locked" },
    -- The door's key is in the panel: take it from there and click here.
    image { "msg_takekey22", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 },
            text = "msg_takekey22" },
    -- Said once, as the solved rings open the door to scene 24.
    image { "msg_ringsopen", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 },
            text = "msg_ringsopen" },
    image { "msg_rings", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_rings" },
    image { "msg_gears23", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_gears23" },
    image { "msg_nouse", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_nouse" },
    image { "msg_already", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_already" },
    sector { "_rings", over = "rings" },
    sector { "_door24", over = "door24" },
    sector { "_door22", over = "door22" },
    anim { "gears23", { layer = "gear", preset = "spin", ms = 3000, shape = "gear", size = { 64, 64 },
        at = { 300, 440 } } },
    -- The turning gears invite a click: they answer that they turn by themselves.
    sector { "_gears", at = { 268, 408 }, size = { 64, 64 }, label = "gears" },
    fx { "c2sparks", template = "spark", at = { 510, 260 } },
    sounds { "sfxC2Rings", "sfxC2Door", "sfxC2Lock", "sfxC2NoUse" },
    ambient { clock = { volume = 0.4, loop = 1 } },
    -- The words on the chapter's items, in the panel as on the pictures they are taken from.
    item { "fuse21", label = "fuse" },
    item { "key22", label = "key" },
    item { "valve21", label = "valve" },
    task { "tfuse22", items = { { "fuse21", 3 } } },
    task { "tdoor22", items = { { "key22", 1 } } },
    task { "tvalve21", items = { { "valve21", 1 } } },
}
