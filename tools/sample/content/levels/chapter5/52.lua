-- Chapter 5, scene 52 (compiled: Script52), between scene 51 (the door on the left, "_51", animation "door" as in
-- scene 51) and scene 53 (the upper door "door53", hidden until the key opens it; "_53" lies over it). The peep
-- hole ("_spy"), the tiled floor ("plitka", "_plitka") that opens the tile walk, the case "case01" with the water
-- piece "water02" that the solved walk shows, the ball ("_ball"), and the fountain in the middle: "water_a" and
-- "water_b" while it runs, "water_d" once scene 51's valves are shut, with its sound group "fountain" silent
-- unless the scene turns it up. Its six water effects are shared scripts (content/fx.lua) the script adds.
-- Before its task a click on a thing lying about shows a banner "msg_*" that says it is not wanted yet (its
-- words are the strings table's row of the same name).
folder "levels/52" {
    back { },
    image { "way51", kind = "plain", at = { 40, 230 }, size = { 120, 260 }, label = "door" },
    image { "way53", kind = "plain", hidden = true, at = { 440, 30 }, size = { 150, 190 }, label = "up" },
    image { "door53", kind = "door", hidden = true, at = { 440, 30 }, size = { 150, 190 } },
    image { "spyhole", kind = "plain", at = { 720, 70 }, size = { 110, 80 } },
    image { "water_a", kind = "plain", at = { 400, 470 }, size = { 270, 70 }, hue = 200 },
    image { "water_b", kind = "plain", at = { 470, 545 }, size = { 140, 60 }, hue = 210 },
    image { "water_d", kind = "plain", hidden = true, at = { 400, 470 }, size = { 270, 135 }, hue = 30 },
    image { "plitka", kind = "plain", at = { 170, 560 }, size = { 180, 110 } },
    image { "case01", kind = "door", hidden = true, at = { 760, 420 }, size = { 150, 130 } },
    image { "water02", kind = "item", done = true, hidden = true, at = { 807, 457 }, label = "water" },
    image { "water01", kind = "item", done = true, label = "water" },
    image { "clock01", kind = "item", done = true, label = "clock" },
    image { "clock02", kind = "item", done = true, label = "clock" },
    image { "clock03", kind = "item", done = true, label = "clock" },
    image { "plitka01", kind = "item", done = true, label = "tile" },
    image { "plitka02", kind = "item", done = true, label = "tile" },
    image { "plitka03", kind = "item", done = true, label = "tile" },
    image { "plitka04", kind = "item", done = true, label = "tile" },
    image { "pazzle01", kind = "piece", done = true },
    image { "pazzle02", kind = "piece", done = true },
    image { "pazzle03", kind = "piece", done = true },
    image { "pazzle04", kind = "piece", done = true },
    image { "pazzle05", kind = "piece", done = true },
    image { "msg_water", kind = "banner", hidden = true, at = { 264, 700 }, size = { 496, 48 }, text = "msg_water" },
    image { "msg_clock", kind = "banner", hidden = true, at = { 264, 700 }, size = { 496, 48 }, text = "msg_clock" },
    image { "msg_tile", kind = "banner", hidden = true, at = { 264, 700 }, size = { 496, 48 }, text = "msg_tile" },
    -- Said once, as the key opens the upper door.
    image { "msg_keyopen", kind = "banner", hidden = true, at = { 264, 700 }, size = { 496, 48 }, text = "msg_keyopen" },
    sector { "_53", over = "door53" },
    sector { "_51", at = { 40, 230 }, size = { 120, 260 } },
    sector { "_spy", over = "spyhole" },
    sector { "_plitka", over = "plitka" },
    sector { "_ball", at = { 250, 250 }, size = { 100, 100 } },
    anim { "door",
        { layer = "leaf", preset = "fade", shape = "glow", ms = 6000, at = { 100, 320 }, size = { 100, 150 } } },
    anim { "ball",
        { layer = "ball", preset = "bob", shape = "blob", ms = 4000, at = { 300, 300 }, size = { 60, 60 } } },
    anim { "zfront",
        { layer = "leaves", preset = "swing", shape = "bird", ms = 3000, at = { 640, 250 }, size = { 80, 60 } } },
    sounds { "52door_open", "52door_close", "52door2_open", "52case", "52ball" },
    ambient { fountain = { volume = "0", loop = 1 } },
    item { "key52", label = "key" },
    item { "plitka52", label = "tile" },
    task { "tkey52", items = { { "key52", 1 } } },
    task { "tplitka52", items = { { "plitka52", 10 } } },
}
