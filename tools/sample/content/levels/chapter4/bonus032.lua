-- The bonus sequence that opens chapter 4 in scene 41 (MinigameBonus "bonus032", animation "out"): its layer "level"
-- stands still in the screen's middle, unseen, so that the scene opens where the player sees it, and a banner names the
-- chapter.
folder "levels/bonus032" {
    image { "chapterstart", kind = "banner", at = { 424, 20 }, size = { 496, 84 }, text = "CHAPTER_START" },
    anim { "out",
        { layer = "level", shape = "marker", ms = 6000, at = { 512, 384 }, size = { 1, 1 } } },
}
