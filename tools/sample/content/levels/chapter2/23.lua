-- Chapter 2, scene 23: the ring hall, where the chapter begins. The rings on the wall open the ball rings
-- ("23circle"); once they turn the door on the right to scene 24 opens. The door on the left to scene 22 is locked
-- until the key from scene 24 opens it. One of the three fuses for the panel of scene 22 lies here; the chapter's
-- three tasks are handed out on the first visit.
folder "levels/23" {
    back { },
    image { "rings", kind = "plain", at = { 400, 150 }, size = { 220, 220 } },
    image { "door24", kind = "door", done = true, at = { 800, 260 } },
    image { "door22", kind = "door", done = true, at = { 80, 260 } },
    image { "fuse1", kind = "item", at = { 560, 560 } },
    sector { "_rings", over = "rings" },
    sector { "_door24", over = "door24", enabled = false },
    sector { "_door22", over = "door22" },
    anim { "gears23", { layer = "gear", preset = "spin", ms = 3000, shape = "gear", size = { 64, 64 },
        at = { 300, 440 } } },
    fx { "c2sparks", template = "spark", at = { 510, 260 } },
    sounds { "sfxC2Rings", "sfxC2Door", "sfxC2Lock" },
    ambient { clock = { volume = 0.4, loop = 1 } },
    task { "tfuse22", items = { { "fuse21", 3 } } },
    task { "tdoor22", items = { { "key22", 1 } } },
    task { "tvalve21", items = { { "valve21", 1 } } },
}
