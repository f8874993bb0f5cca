-- Chapter 5, scene 53 (compiled: Script53), where the chapter ends: the way up to scene 54 ("_54") and down to
-- scene 52 ("_52"), the case with the lever lock ("casebox", "_case01"; its open form "case01" holds the arrow
-- "arrow01"), and the clock on the wall ("clock_a", "clock_as", "clock_b"), which gives way to its animation
-- "clock" beside them once scene 54's clock is whole. "pazzle01", the chapter's last piece, can be taken only then.
-- Before its task a click on a thing lying about shows a banner "msg_*" that says it is not wanted yet (its
-- words are the strings table's row of the same name).
folder "levels/53" {
    back { },
    image { "way52", kind = "plain", at = { 420, 670 }, size = { 200, 70 }, label = "down" },
    image { "way54", kind = "plain", at = { 420, 20 }, size = { 200, 100 }, label = "up" },
    image { "casebox", kind = "plain", at = { 90, 300 }, size = { 150, 130 } },
    image { "case01", kind = "door", hidden = true, at = { 90, 300 }, size = { 150, 130 } },
    image { "arrow01", kind = "item", done = true, hidden = true, at = { 137, 337 }, label = "hand" },
    image { "clock_a", kind = "plain", at = { 700, 190 }, size = { 130, 130 } },
    image { "clock_as", kind = "plain", at = { 715, 330 }, size = { 100, 30 } },
    image { "clock_b", kind = "plain", at = { 690, 170 }, size = { 150, 18 } },
    image { "pazzle01", kind = "piece", done = true, at = { 480, 380 } },
    image { "pazzle02", kind = "piece", done = true },
    image { "pazzle03", kind = "piece", done = true },
    image { "pazzle04", kind = "piece", done = true },
    image { "pazzle05", kind = "piece", done = true },
    image { "clock01", kind = "item", done = true, label = "clock" },
    image { "clock02", kind = "item", done = true, label = "clock" },
    clue { "code", puzzle = "53code", form = "levers", value = "2133", at = { 270, 480 } },
    image { "msg_clock", kind = "banner", hidden = true, at = { 640, 700 }, size = { 340, 48 }, text = "msg_clock" },
    image { "msg_hand", kind = "banner", hidden = true, at = { 640, 700 }, size = { 340, 48 }, text = "msg_hand" },
    sector { "_54", at = { 420, 20 }, size = { 200, 100 } },
    sector { "_52", at = { 420, 670 }, size = { 200, 70 } },
    sector { "_case01", over = "casebox" },
    anim { "clock",
        { layer = "hand", preset = "spin", shape = "gear", ms = 6000, at = { 610, 255 }, size = { 110, 110 } } },
    sounds { "53case" },
    ambient { wind = { volume = "0.3/0.5", pause = "3/6", pan = "-0.5, 0.5" } },
}
