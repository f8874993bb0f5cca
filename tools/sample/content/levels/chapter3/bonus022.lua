-- The bonus sequence that opens chapter 3 (MinigameBonus "bonus022", animation "end"): its layer "level" stands still
-- in the screen's middle, unseen, so that the scene opens where the player sees it, and a banner says the chapter
-- begins and what to do.
folder "levels/bonus022" {
    image { "chapterstart", kind = "banner", at = { 424, 20 }, size = { 496, 84 }, text = "CHAPTER_START" },
    anim { "end",
        { layer = "level", shape = "marker", ms = 6000, at = { 512, 384 }, size = { 1, 1 } } },
}
