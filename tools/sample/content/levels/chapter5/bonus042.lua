-- The bonus sequence that opens chapter 5 (MinigameBonus "bonus042", animation "out"): its layer "level" carries
-- the scene along a path around the screen's middle, and a banner names the chapter.
folder "levels/bonus042" {
    image { "chapterfive", kind = "banner", at = { 262, 60 }, size = { 500, 84 }, text = "CHAPTER_FIVE" },
    anim { "out",
        { layer = "level", preset = "path", shape = "marker", ms = 23000, at = { 512, 384 }, size = { 64, 64 } } },
}
