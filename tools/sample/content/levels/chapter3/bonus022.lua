-- The bonus sequence that opens chapter 3 (MinigameBonus "bonus022", animation "end"): its layer "level" carries
-- the hall along a path around the screen's middle, and a banner says the chapter begins and what to do.
folder "levels/bonus022" {
    image { "chapterstart", kind = "banner", at = { 262, 60 }, size = { 500, 84 }, text = "CHAPTER_START" },
    anim { "end",
        { layer = "level", preset = "path", shape = "marker", ms = 28000, at = { 512, 384 }, size = { 64, 64 } } },
}
