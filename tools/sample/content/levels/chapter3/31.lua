-- Chapter 3, scene 31 (compiled: Script31), the hall the chapter starts from: the left door to scene 32, the right
-- door to scene 33 and the lift up to scene 34, each an animation over its sector, the peep view "31spy" through a
-- slot, a television and a lamp. Pieces for the other rooms' tasks lie about; the script takes them only while
-- their tasks stand.
-- Before its task a click on a thing lying about shows a banner "msg_*" that says it is not wanted yet (its
-- words are the strings table's row of the same name).
folder "levels/31" {
    back { },
    image { "code01", kind = "item", done = true, at = { 260, 620 }, label = "code" },
    image { "apple01", kind = "item", done = true, at = { 700, 640 }, label = "apple" },
    image { "post02", kind = "item", done = true, at = { 300, 80 }, label = "card" },
    image { "post03", kind = "item", done = true, at = { 620, 140 }, label = "card" },
    image { "pazzle02", kind = "piece", done = true, at = { 200, 480 } },
    image { "pazzle04", kind = "piece", done = true, at = { 380, 600 } },
    image { "pazzle05", kind = "piece", done = true, at = { 660, 360 } },
    image { "pazzle06", kind = "piece", done = true, at = { 760, 560 } },
    image { "pazzle07", kind = "piece", done = true, at = { 300, 340 } },
    image { "msg_code", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 48 }, text = "msg_code" },
    image { "msg_apple", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 48 }, text = "msg_apple" },
    image { "msg_postcard", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 48 },
            text = "msg_postcard" },
    sector { "_32", at = { 40, 200 }, size = { 120, 260 } },
    sector { "_33", at = { 820, 200 }, size = { 120, 260 } },
    sector { "_34", at = { 440, 140 }, size = { 140, 200 } },
    sector { "_31spy", at = { 480, 480 }, size = { 120, 80 } },
    -- Each door's animation stands over its sector; the television over the slot's left, the lamp at the top.
    anim { "door32", { layer = "door", preset = "swing", ms = 5000, at = { 100, 330 }, size = { 100, 240 } } },
    anim { "door33", { layer = "door", preset = "swing", ms = 5000, at = { 880, 330 }, size = { 100, 240 } } },
    anim { "door34", { layer = "cage", preset = "bob", ms = 10000, at = { 510, 240 }, size = { 120, 180 } } },
    anim { "tv", { layer = "screen", preset = "blink", shape = "glow", ms = 14000, at = { 400, 520 } } },
    anim { "zfront", { layer = "rail", preset = "bob", ms = 3000, at = { 512, 720 }, size = { 200, 40 } } },
    anim { "lamp", { layer = "light", preset = "blink", shape = "glow", ms = 1600, at = { 512, 60 } } },
    sounds { "31doorL_open", "31doorR_open", "31lift", "31doorL_close", "31doorR_close", "bonus022" },
    ambient { hum = { volume = "0.3/0.5", pause = "3/6", pan = "-0.3, 0.3" } },
}
