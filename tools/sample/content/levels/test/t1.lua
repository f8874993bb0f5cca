-- A test scene of our own: its lock box opens the test puzzle, and solving it hands out the medal.
folder "levels/t1" {
    back { hue = 160 },
    image { "lockbox", kind = "door", at = { 420, 300 } },
    sector { "_lockbox", over = "lockbox" },
    ambient { wind = { volume = "0.4/0.7", pause = "2/5", pan = "-0.5, 0.5" } },
    task { "t1medal", items = { { "medal", 1 } } },
}
