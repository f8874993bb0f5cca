-- A test scene of our own: its lock box opens the test puzzle, and solving it hands out the medal.
folder "levels/t1" {
    back { hue = 160 },
    image { "lockbox", kind = "door", at = { 420, 300 } },
    sector { "_lockbox", over = "lockbox" },
    task { "t1medal", items = { { "medal", 1 } } },
}
