-- The bonus sequence that ends chapter 3 (MinigameBonus "bonus031", animation "start"): the plane flies off along
-- a path around the screen's middle, and a banner says the chapter is done.
folder "levels/bonus031" {
    image { "chapterdone", kind = "banner", at = { 432, 80 }, text = "CHAPTER_DONE" },
    anim { "start",
        { layer = "level", preset = "path", shape = "marker", ms = 10500, at = { 512, 384 }, size = { 64, 64 } } },
}
