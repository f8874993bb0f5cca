-- The bonus sequence that opens chapter 5 (MinigameBonus "bonus042", animation "out"): its layer "level" stands still
-- in the screen's middle, unseen, so that the scene opens where the player sees it, and a banner names the chapter.
folder "levels/bonus042" {
    image { "chapterfive", kind = "banner", at = { 264, 672 }, size = { 496, 84 }, text = "CHAPTER_FIVE" },
    anim { "out",
        { layer = "level", shape = "marker", ms = 6000, at = { 512, 384 }, size = { 1, 1 } } },
}
