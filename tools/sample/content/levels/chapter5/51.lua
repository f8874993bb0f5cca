-- Chapter 5, scene 51 (compiled: Script51), where the chapter begins with the bonus "bonus042". The door to scene
-- 52 on the right ("_52", its animation "door" runs 6 s: open at 0, shut at the end), the case on the left whose
-- open form "case01" shows the water piece "water01", the basin ("_water") where the valve puzzle opens, and the
-- ship "ship_c" the opening hides until the bonus has played. Pieces for scenes 52 and 54 lie about; they are
-- taken once those scenes' tasks ask for them.
-- Before its task a click on a thing lying about shows a banner "msg_*" that says it is not wanted yet (its
-- words are the strings table's row of the same name).
folder "levels/51" {
    back { },
    image { "way52", kind = "plain", at = { 850, 230 }, size = { 120, 260 }, label = "door" },
    image { "ship_c", kind = "plain", at = { 400, 40 }, size = { 260, 110 } },
    image { "casebox", kind = "plain", at = { 70, 200 }, size = { 150, 130 } },
    image { "case01", kind = "door", hidden = true, at = { 70, 200 }, size = { 150, 130 } },
    image { "water01", kind = "item", done = true, hidden = true, at = { 117, 237 }, label = "water" },
    image { "basin", kind = "plain", at = { 380, 470 }, size = { 240, 110 } },
    image { "water02", kind = "item", done = true, label = "water" },
    image { "clock01", kind = "item", done = true, label = "clock" },
    image { "clock02", kind = "item", done = true, label = "clock" },
    image { "clock03", kind = "item", done = true, label = "clock" },
    image { "plitka01", kind = "item", done = true, label = "tile" },
    image { "plitka02", kind = "item", done = true, label = "tile" },
    image { "plitka03", kind = "item", done = true, label = "tile" },
    image { "plitka04", kind = "item", done = true, label = "tile" },
    image { "plitka05", kind = "item", done = true, label = "tile" },
    image { "pazzle01", kind = "piece", done = true },
    image { "pazzle02", kind = "piece", done = true },
    image { "pazzle03", kind = "piece", done = true },
    image { "pazzle04", kind = "piece", done = true },
    image { "pazzle05", kind = "piece", done = true },
    clue { "plan", puzzle = "51kran", form = "marks", value = "hole1,hole2,hole6,hole7,hole9", at = { 60, 500 } },
    image { "msg_water", kind = "banner", hidden = true, at = { 264, 700 }, size = { 496, 48 }, text = "msg_water" },
    image { "msg_clock", kind = "banner", hidden = true, at = { 264, 700 }, size = { 496, 48 }, text = "msg_clock" },
    image { "msg_tile", kind = "banner", hidden = true, at = { 264, 700 }, size = { 496, 48 }, text = "msg_tile" },
    sector { "_52", at = { 850, 230 }, size = { 120, 260 } },
    sector { "_case01", over = "casebox" },
    sector { "_water", over = "basin" },
    anim { "door",
        { layer = "leaf", preset = "fade", shape = "glow", ms = 6000, at = { 910, 320 }, size = { 100, 150 } } },
    sounds { "51door_open", "51door_close", "51case_open", "51case_close", "51water", "bonus042" },
    ambient { wind = { volume = "0.3/0.5", pause = "3/6", pan = "-0.5, 0.5" } },
    item { "water51", label = "water" },
    task { "twater51", items = { { "water51", 5 } } },
}
