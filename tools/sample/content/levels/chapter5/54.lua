-- Chapter 5, scene 54 (compiled: Script54), above scene 53 ("_53" leads down): the clock ("clockface", "_clock")
-- beside one stage animation at a time ("clock_b" bare, "clock_1" with its pieces, "clock_2" with its arrows,
-- "clock_c" whole, 180 s long so that it can start at any phase) under the pendulum "clock"; the case with a
-- clock piece ("casebox", "_case01", open form "case01", piece "clock01"), the old man ("ded", "_ded") and his
-- hint clouds "cloud" and "cloud_ex", the peep hole ("_spy") and the chimney, whose smoke "smoke2" is a shared
-- script (content/fx.lua). The clock room's sound group is silent until the clock is whole.
-- Before its task a click on a thing lying about shows a banner "msg_*" that says it is not wanted yet (its
-- words are the strings table's row of the same name).
folder "levels/54" {
    back { },
    image { "way53", kind = "plain", at = { 420, 670 }, size = { 200, 70 }, label = "down" },
    image { "spyhole", kind = "plain", at = { 80, 80 }, size = { 110, 80 } },
    image { "clockface", kind = "plain", at = { 420, 170 }, size = { 180, 180 } },
    image { "casebox", kind = "plain", at = { 720, 420 }, size = { 150, 130 } },
    image { "case01", kind = "door", hidden = true, at = { 720, 420 }, size = { 150, 130 } },
    image { "clock01", kind = "item", done = true, hidden = true, at = { 767, 457 }, label = "clock" },
    image { "ded", kind = "plain", at = { 120, 400 }, size = { 100, 190 } },
    image { "pazzle01", kind = "piece", done = true },
    image { "pazzle02", kind = "piece", done = true },
    image { "pazzle03", kind = "piece", done = true },
    image { "pazzle04", kind = "piece", done = true },
    image { "pazzle05", kind = "piece", done = true },
    image { "msg_clock", kind = "banner", hidden = true, at = { 640, 700 }, size = { 340, 48 }, text = "msg_clock" },
    sector { "_53", at = { 420, 670 }, size = { 200, 70 } },
    sector { "_spy", over = "spyhole" },
    sector { "_clock", over = "clockface" },
    sector { "_case01", over = "casebox" },
    sector { "_ded", over = "ded" },
    anim { "clock",
        { layer = "pendulum", preset = "swing", shape = "marker", ms = 2000, at = { 510, 400 }, size = { 40, 80 } } },
    anim { "clock_b",
        { layer = "face", preset = "fade", shape = "glow", ms = 4000, at = { 690, 260 }, size = { 140, 140 } } },
    anim { "clock_1",
        { layer = "face", preset = "spin", shape = "gear", ms = 8000, at = { 690, 260 }, size = { 140, 140 } } },
    anim { "clock_2",
        { layer = "face", preset = "blink", shape = "marker", ms = 3000, at = { 690, 260 }, size = { 140, 140 } } },
    anim { "clock_c",
        { layer = "face", preset = "spin", shape = "gear", ms = 180000, at = { 690, 260 }, size = { 140, 140 } } },
    anim { "ded", { layer = "head", preset = "bob", shape = "blob", ms = 2500, at = { 170, 420 }, size = { 60, 50 } } },
    anim { "cloud",
        { layer = "cloud", preset = "fade", shape = "blob", ms = 6500, at = { 290, 360 }, size = { 140, 90 } } },
    anim { "cloud_ex",
        { layer = "cloud", preset = "fade", shape = "glow", ms = 6500, at = { 290, 360 }, size = { 140, 90 } } },
    sounds { "54case_open", "54case_close", "54clock", "sfxP5DedHelp", "sfxP5DedEx" },
    ambient { clock_room = { volume = "0", loop = 1 } },
    item { "clock54", label = "clock" },
    item { "arrow54", label = "hand" },
    task { "tclock54", items = { { "clock54", 10 }, { "arrow54", 2 } } },
}
