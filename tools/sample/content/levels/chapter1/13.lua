-- Chapter 1, scene 13: the pump room, beside scene 12. It holds the second gear and the gate back; a torn
-- photograph on the wall opens the jigsaw ("13photo") with the picture pieces collected so far, and once it is
-- whole the door to scene 14 opens. Four pieces of the pipe (taken once the engine asks for them), four lamps
-- (taken once the box of scene 11 asks for them and the tutorial is over) and seven pieces of the picture lie about.
-- The banners "msg_*" carry the scene's messages, as in scene 12.
folder "levels/13" {
    back { },
    image { "gear2", kind = "item", at = { 520, 540 }, label = "gear" },
    image { "gate", kind = "door", at = { 100, 260 }, label = "gate" },
    image { "photo", kind = "plain", at = { 300, 80 }, size = { 160, 120 }, label = "photo" },
    image { "door14", kind = "door", done = true, at = { 740, 480 }, label = "door" },
    image { "truba05", kind = "item", at = { 220, 620 }, label = "pipe" },
    image { "truba06", kind = "item", at = { 380, 440 }, label = "pipe" },
    image { "truba07", kind = "item", at = { 620, 160 }, label = "pipe" },
    image { "truba08", kind = "item", at = { 640, 660 }, label = "pipe" },
    image { "lamp02", kind = "item", at = { 120, 80 }, label = "lamp" },
    image { "lamp03", kind = "item", at = { 520, 300 }, label = "lamp" },
    image { "lamp04", kind = "item", at = { 260, 460 }, label = "lamp" },
    image { "lamp05", kind = "item", at = { 800, 160 }, label = "lamp" },
    image { "pazzle07", kind = "piece", done = true, at = { 40, 600 } },
    image { "pazzle15", kind = "piece", done = true, at = { 40, 440 } },
    image { "pazzle16", kind = "piece", done = true, at = { 500, 70 } },
    image { "pazzle17", kind = "piece", done = true, at = { 700, 70 } },
    image { "pazzle18", kind = "piece", done = true, at = { 230, 250 } },
    image { "pazzle19", kind = "piece", done = true, at = { 380, 560 } },
    image { "pazzle20", kind = "piece", done = true, at = { 800, 320 } },
    image { "msg_boiler", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_allparts" },
    -- Said once, as the whole photograph opens the door to scene 14.
    image { "msg_photoopen", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 },
            text = "msg_photoopen" },
    image { "msg_shut", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_shut" },
    image { "msg_nouse", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_nouse" },
    image { "msg_already", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_already" },
    image { "msg_notyet", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_notyet" },
    sector { "_gate", over = "gate" },
    sector { "_photo", over = "photo" },
    sector { "_door14", over = "door14" },
    anim { "pump", { layer = "piston", preset = "bob", shape = "blob", size = { 40, 64 }, at = { 700, 300 } } },
    rope { top = { 860, 120 }, length = 160 },
    sounds { "sfxC1Pump", "sfxC1Photo" },
    ambient { hum = { volume = 0.3, loop = 1 } },
}
