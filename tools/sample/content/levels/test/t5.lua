-- A test scene of our own: its start opens the bonus sequence, which carries this scene's pictures along its path;
-- its door leads back to the hall t2.
folder "levels/t5" {
    back { hue = 40 },
    image { "exit", kind = "door", at = { 420, 300 } },
    sector { "_exit", over = "exit" },
    ambient { wind = { volume = "0.4/0.7", pause = "2/5", pan = "-0.5, 0.5" } },
}
