-- A test scene of our own, the hall of the scene-change walk: its left door leads into scene t3, whose start opens
-- the test lock, its right door into scene t4, whose start asks for another scene change, and its lower door into
-- scene t5, whose start opens the bonus sequence that moves the scene's pictures.
folder "levels/t2" {
    back { hue = 200 },
    image { "doora", kind = "door", at = { 200, 280 } },
    image { "doorb", kind = "door", at = { 640, 280 } },
    image { "doorc", kind = "door", at = { 420, 540 } },
    sector { "_doora", over = "doora" },
    sector { "_doorb", over = "doorb" },
    sector { "_doorc", over = "doorc" },
    ambient { wind = { volume = "0.4/0.7", pause = "2/5", pan = "-0.5, 0.5" } },
}
