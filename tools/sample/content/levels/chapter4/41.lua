-- Chapter 4, scene 41 (compiled: Script41), where the chapter begins. The flap of the peep view at the top left, the
-- case with the weight beside it and the case with the "cost" piece at the top right, the scales in the middle with
-- their two levers, the bar across the way right to scene 42 (kept clear of the inventory panel) (lifted once the balance is solved), the lamp's lever
-- at the left and the plane at the top. The pieces for other scenes' tasks and the six weights lie about; the
-- script shows the cases' contents and the lifted bar later.
-- Before its task a click on a thing lying about shows a banner "msg_*" that says it is not wanted yet (its
-- words are the strings table's row of the same name).
folder "levels/41" {
    back { },
    image { "plane", kind = "plain", at = { 420, 30 }, size = { 160, 70 } },
    image { "case02", kind = "door", hidden = true, at = { 50, 60 }, size = { 100, 90 } },
    image { "case03", kind = "plain", hidden = true, at = { 200, 60 }, size = { 150, 120 } },
    image { "wt07", kind = "item", done = true, hidden = true, at = { 250, 96 }, label = "weight" },
    image { "case01", kind = "plain", at = { 640, 60 }, size = { 150, 120 } },
    image { "case011", kind = "plain", hidden = true, at = { 640, 60 }, size = { 150, 120 } },
    image { "cost01", kind = "item", done = true, hidden = true, at = { 690, 96 }, label = "bone" },
    image { "lvl01", kind = "plain", at = { 430, 440 }, size = { 70, 40 } },
    image { "lvl02", kind = "plain", at = { 530, 440 }, size = { 70, 40 } },
    image { "bar01", kind = "plain", at = { 815, 220 }, size = { 40, 300 } },
    image { "bar02", kind = "plain", hidden = true, at = { 780, 170 }, size = { 100, 36 } },
    image { "slon01", kind = "item", done = true, at = { 60, 560 }, label = "elephant" },
    image { "ship01", kind = "item", done = true, at = { 300, 600 }, label = "ship" },
    image { "pento01", kind = "item", done = true, at = { 700, 600 }, label = "shape" },
    image { "wt01", kind = "item", done = true, at = { 40, 250 }, label = "weight" },
    image { "wt02", kind = "item", done = true, at = { 300, 300 }, label = "weight" },
    image { "wt03", kind = "item", done = true, at = { 360, 560 }, label = "weight" },
    image { "wt04", kind = "item", done = true, at = { 620, 330 }, label = "weight" },
    image { "wt05", kind = "item", done = true, at = { 700, 540 }, label = "weight" },
    image { "wt06", kind = "item", done = true, at = { 720, 400 }, label = "weight" },
    image { "pazzle01", kind = "piece", done = true, at = { 120, 640 } },
    image { "pazzle02", kind = "piece", done = true, at = { 440, 200 } },
    image { "pazzle03", kind = "piece", done = true, at = { 560, 600 } },
    image { "pazzle04", kind = "piece", done = true, at = { 630, 440 } },
    image { "pazzle05", kind = "piece", done = true, at = { 440, 580 } },
    image { "msg_weight", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 48 }, text = "msg_weight" },
    image { "msg_bone", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 48 }, text = "msg_bone" },
    image { "msg_elephant", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 48 },
            text = "msg_elephant" },
    image { "msg_ship", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 48 }, text = "msg_ship" },
    image { "msg_shape", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 48 }, text = "msg_shape" },
    -- Said once, as the lifted bar opens the way to scene 42.
    image { "msg_weightsopen", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 48 },
            text = "msg_weightsopen" },
    sector { "_42", at = { 790, 210 }, size = { 85, 320 }, enabled = false, label = "way" },
    sector { "_ispy", at = { 50, 60 }, size = { 100, 90 } },
    sector { "_wt", at = { 410, 360 }, size = { 210, 180 } },
    sector { "_case03", over = "case03" },
    sector { "_case01", over = "case01" },
    sector { "_stick01", at = { 180, 330 }, size = { 60, 120 } },
    -- Animation layers are placed by their centres: the lever over its sector, the lamp above it, the clock on the
    -- wall and the arrow over the scales.
    anim { "stick", { layer = "lever", preset = "swing", ms = 5000, at = { 210, 390 }, size = { 40, 100 } } },
    anim { "lamp", { layer = "light", preset = "blink", shape = "glow", ms = 800, at = { 210, 290 }, size = { 60, 60 } } },
    anim { "clock", { layer = "hand", preset = "spin", shape = "gear", ms = 4000, at = { 700, 260 }, size = { 70, 70 } } },
    anim { "arr", { layer = "arrow", preset = "swing", shape = "marker", ms = 1500, at = { 515, 330 }, size = { 40, 60 } } },
    rope { top = { 133, 160 }, length = 150 },
    rope { from = { 644, 293 }, to = { 779, 395 } },
    sounds {
        "sfxP1DoorPechOpen", "sfxP1DoorPechClose", "41case03_open", "41case03_close", "41case01_open",
        "41case01_close", "41stick", "41bar", "bonus032",
    },
    ambient { clock = { volume = "0.3/0.5", pause = "3/6", pan = "-0.3, 0.3" } },
    item { "pazzle" },
    item { "wt41", label = "weight" },
    task { "twt41", items = { { "wt41", 10 } } },
}
