-- Chapter 2, scene 22: the control room, left of scene 23, where the third fuse lies. The card table opens the card
-- pairs ("22pair"), which leave their clue and are never reported; the torn picture opens its pieces ("22samo"), and
-- once whole the niche behind it holds the valve for scene 21. The three fuses power the panel, which then shows its
-- lamps still to light ("paneldone", no tick: the door, not the panel, is done once they are lit) and opens the
-- indicator panel ("22ads"); all lit, it opens the door to scene 21. The way on the right ("wayback") leads back to
-- scene 23. Six of the chapter's picture pieces lie about; the banners "msg_*" carry the scene's messages, as in scene
-- 21.
folder "levels/22" {
    back { },
    image { "cards", kind = "plain", at = { 180, 420 }, size = { 220, 130 }, label = "cards" },
    image { "fuse3", kind = "item", at = { 420, 580 }, label = "fuse" },
    image { "samo", kind = "plain", at = { 420, 100 }, size = { 200, 150 }, label = "picture" },
    image { "valve21", kind = "item", hidden = true, at = { 496, 300 }, label = "valve" },
    image { "panel", kind = "plain", at = { 700, 160 }, size = { 160, 200 }, label = "panel" },
    image { "paneldone", kind = "plain", hidden = true, at = { 700, 160 }, size = { 160, 200 }, hue = 50,
            label = "lamps" },
    image { "door21", kind = "door", done = true, at = { 60, 160 }, label = "door" },
    image { "pazzle14", kind = "piece", done = true, at = { 220, 120 } },
    image { "pazzle15", kind = "piece", done = true, at = { 200, 260 } },
    image { "pazzle16", kind = "piece", done = true, at = { 540, 400 } },
    image { "pazzle17", kind = "piece", done = true, at = { 700, 460 } },
    image { "pazzle18", kind = "piece", done = true, at = { 60, 580 } },
    image { "pazzle19", kind = "piece", done = true, at = { 800, 560 } },
    image { "msg_fuses", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_fuses" },
    image { "msg_panel", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_panel" },
    image { "msg_shut21", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_shut21" },
    image { "msg_lit22", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_lit22" },
    image { "msg_lamp22", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_lamp22" },
    image { "msg_nouse", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_nouse" },
    image { "msg_already", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_already" },
    sector { "_cards", over = "cards" },
    sector { "_samo", over = "samo" },
    sector { "_panel", over = "panel" },
    sector { "_door21", over = "door21" },
    -- Below the items at the right edge, which would cover it higher up.
    image { "wayback", kind = "plain", at = { 936, 520 }, size = { 64, 200 }, label = "back" },
    sector { "_to23", at = { 936, 520 }, size = { 64, 200 } },
    anim { "lamp22", { layer = "lamp", preset = "blink", ms = 1000, shape = "glow", size = { 40, 40 },
        at = { 760, 400 } } },
    -- The blinking light invites a click: it answers that it blinks by itself.
    sector { "_lamp", at = { 740, 380 }, size = { 40, 40 }, label = "light" },
    sounds { "sfxC2Cards", "sfxC2Picture", "sfxC2Fuse", "sfxC2Door" },
    ambient { hum = { volume = 0.3, loop = 1 } },
}
