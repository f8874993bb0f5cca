-- The first test scene: pictures with done twins, sectors over pictures and one of its own, a button, a hidden
-- banner, a smoking chimney, a flower, an animated lamp whose glowing layer carries an effect, two ropes, wind and
-- a clock, and a task with two items.
folder "levels/sample1" {
    back { hue = 30 },
    image { "pazzle01", kind = "piece", done = true },
    image { "pazzle02", kind = "piece", done = true },
    image { "door", kind = "door" },
    image { "chest", kind = "plain", size = { 120, 80 } },
    image { "t_01", kind = "banner", hidden = true },
    image { "bgo", kind = "button" },
    image { "key", kind = "item" },
    sector { "_door", over = "door" },
    sector { "_chest", over = "chest" },
    sector { "_window" },
    anim { "lamp",
        { layer = "post", preset = "bob", shape = "blob", size = { 40, 64 } },
        { layer = "glow", preset = "fade", blend = 1, ms = 3000 },
    },
    fx { "lampglow", template = "glow", bind = { "lamp", "glow" } },
    fx { "chimney", template = "smoke" },
    flower { "rose" },
    rope { },
    rope { length = 120 },
    sounds { "sfxS1Door", "sfxS1Chest", "sfxS1Key" },
    ambient {
        wind = { volume = "0.4/0.7", pause = "2/5", pan = "-0.5, 0.5" },
        clock = { volume = 0.5, loop = 1, fade = 0.5 },
    },
    task { "chest", items = { { "gear", 3 }, { "key", 1 } } },
}
