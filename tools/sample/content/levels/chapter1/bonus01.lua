-- The bonus sequence that ends chapter 1 (MinigameBonus "bonus01", animation "b01"): its layer "level" carries the
-- scene along a path around the screen's middle, and a banner says the chapter is done.
folder "levels/bonus01" {
    image { "chapterdone", kind = "banner", at = { 432, 80 }, text = "CHAPTER_DONE" },
    anim { "b01",
        { layer = "level", preset = "path", shape = "marker", ms = 20000, at = { 512, 384 }, size = { 64, 64 } } },
}
