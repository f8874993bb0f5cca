-- A test scene of our own: its start asks for a change back to the hall t2 at once, then shows its sign; its door
-- leads back to the hall.
folder "levels/t4" {
    back { hue = 300 },
    image { "exit", kind = "door", at = { 420, 300 } },
    image { "sign", kind = "banner", hidden = true, at = { 380, 120 }, size = { 260, 80 } },
    sector { "_exit", over = "exit" },
    ambient { wind = { volume = "0.4/0.7", pause = "2/5", pan = "-0.5, 0.5" } },
}
