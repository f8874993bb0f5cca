-- A test scene of our own: its start opens the test lock at once; its door leads back to the hall t2.
folder "levels/t3" {
    back { hue = 100 },
    image { "exit", kind = "door", at = { 420, 300 } },
    sector { "_exit", over = "exit" },
    ambient { wind = { volume = "0.4/0.7", pause = "2/5", pan = "-0.5, 0.5" } },
}
