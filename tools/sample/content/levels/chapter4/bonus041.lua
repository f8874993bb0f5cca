-- The bonus sequence that ends chapter 4 in scene 43 (MinigameBonus "bonus041", animation "start"): its layer "level"
-- carries the scene along a path around the screen's middle, and a banner says the chapter is done.
folder "levels/bonus041" {
    image { "chapterdone", kind = "banner", at = { 432, 80 }, text = "CHAPTER_DONE" },
    anim { "start",
        { layer = "level", preset = "path", shape = "marker", ms = 20000, at = { 512, 384 }, size = { 64, 64 } } },
}
