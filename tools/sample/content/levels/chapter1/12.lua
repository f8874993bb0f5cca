-- Chapter 1, scene 12: the boiler yard above scene 11. Two gears and a valve go into the boiler task, the key opens
-- the hatch, and a timer later the door to scene 13 swings open. The yard hands scene 11 the tutorial's stages 4
-- and 5 and the diving-gear task; with the gear the player dives into the pool for the engine's key. Three pieces
-- of the pipe lie about, taken once the engine asks for them, and a piece of the picture; the way down leads back.
folder "levels/12" {
    back { },
    image { "gear1", kind = "item", at = { 180, 520 } },
    image { "valve", kind = "item", at = { 420, 600 } },
    image { "key", kind = "item", at = { 640, 560 } },
    image { "hatch", kind = "door", done = true, at = { 300, 300 } },
    image { "door", kind = "door", done = true, at = { 760, 240 } },
    image { "pool", kind = "plain", at = { 40, 160 }, size = { 200, 100 } },
    image { "key11", kind = "item", hidden = true, at = { 116, 186 } },
    image { "truba02", kind = "item", at = { 600, 660 } },
    image { "truba03", kind = "item", at = { 780, 460 } },
    image { "truba04", kind = "item", at = { 60, 380 } },
    image { "pazzle06", kind = "piece", done = true, at = { 460, 360 } },
    sector { "_hatch", over = "hatch" },
    sector { "_door", over = "door", enabled = false },
    sector { "_pool", over = "pool" },
    sector { "_down", at = { 340, 690 }, size = { 200, 54 } },
    anim { "wheel", { layer = "wheel", preset = "spin", ms = 2000, at = { 520, 140 } } },
    fx { "steam", template = "smoke", at = { 340, 280 } },
    flower { "rose", at = { 120, 360 } },
    rope { from = { 560, 440 }, to = { 720, 440 } },
    sounds { "sfxC1Gear", "sfxC1Hatch", "sfxC1Door", "sfxC1Dive" },
    ambient { wind = { volume = "0.4/0.7", pause = "2/5", pan = "-0.5, 0.5" } },
    task { "boiler", items = { { "gear", 2 }, { "valve", 1 } } },
    task { "hatch", items = { { "key", 1 } } },
    task { "scoba", items = { { "scoba12", 3 } } },
}
