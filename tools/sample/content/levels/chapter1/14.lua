-- Chapter 1, scene 14: the bubble works, right of scene 13. The machine opens the rising bubbles ("14bubbles"),
-- which carry the rest of the engine's "e" set into the panel once the engine asks for it. Four lamps (taken once
-- the box of scene 11 asks for them and the tutorial is over) and six pieces of the picture lie about; the way on
-- the left ("wayback") leads back to scene 13. The banners "msg_*" carry the scene's messages, as in scene 12.
folder "levels/14" {
    back { },
    image { "machine", kind = "plain", at = { 380, 260 }, size = { 200, 160 }, label = "bubbles" },
    image { "lamp06", kind = "item", at = { 140, 120 }, label = "lamp" },
    image { "lamp07", kind = "item", at = { 700, 200 }, label = "lamp" },
    image { "lamp08", kind = "item", at = { 240, 560 }, label = "lamp" },
    image { "lamp09", kind = "item", at = { 640, 580 }, label = "lamp" },
    image { "pazzle08", kind = "piece", done = true, at = { 460, 520 } },
    image { "pazzle21", kind = "piece", done = true, at = { 280, 90 } },
    image { "pazzle22", kind = "piece", done = true, at = { 820, 300 } },
    image { "pazzle23", kind = "piece", done = true, at = { 120, 400 } },
    image { "pazzle24", kind = "piece", done = true, at = { 720, 440 } },
    image { "pazzle25", kind = "piece", done = true, at = { 320, 600 } },
    image { "msg_bubbles", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_bubbles" },
    image { "msg_nouse", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_nouse" },
    image { "wayback", kind = "plain", at = { 24, 300 }, size = { 64, 200 }, label = "back" },
    sector { "_bubbles", over = "machine" },
    sector { "_back", at = { 24, 300 }, size = { 64, 200 }, label = "back" },
    anim { "pipes", { layer = "bubble", preset = "bob", shape = "blob", size = { 32, 32 }, at = { 460, 200 } } },
    sounds { "sfxC1Machine" },
    ambient { hum = { volume = 0.3, loop = 1 } },
}
