-- A test scene of our own, the hall of the scene-change walk: its left door leads into scene t3, whose start opens
-- the test lock, and its right door into scene t4, whose start asks for another scene change.
folder "levels/t2" {
    back { hue = 200 },
    image { "doora", kind = "door", at = { 200, 280 } },
    image { "doorb", kind = "door", at = { 640, 280 } },
    sector { "_doora", over = "doora" },
    sector { "_doorb", over = "doorb" },
    ambient { wind = { volume = "0.4/0.7", pause = "2/5", pan = "-0.5, 0.5" } },
}
