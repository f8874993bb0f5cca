-- The bonus sequence that opens chapter 4 in scene 41 (MinigameBonus "bonus032", animation "out"): its layer "level"
-- carries the scene along a path around the screen's middle, and a banner names the chapter.
folder "levels/bonus032" {
    image { "chapterstart", kind = "banner", at = { 262, 60 }, size = { 500, 84 }, text = "CHAPTER_START" },
    anim { "out",
        { layer = "level", preset = "path", shape = "marker", ms = 20000, at = { 512, 384 }, size = { 64, 64 } } },
}
