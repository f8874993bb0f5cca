-- Chapter 1, scene 13: the pump room, beside scene 12. It holds the second gear; the gate leads back.
folder "levels/13" {
    back { },
    image { "gear2", kind = "item", at = { 520, 540 } },
    image { "gate", kind = "door", at = { 100, 260 } },
    sector { "_gate", over = "gate" },
    anim { "pump", { layer = "piston", preset = "bob", shape = "blob", size = { 40, 64 }, at = { 700, 300 } } },
    rope { top = { 860, 120 }, length = 160 },
    sounds { "sfxC1Pump" },
    ambient { hum = { volume = 0.3, loop = 1 } },
}
