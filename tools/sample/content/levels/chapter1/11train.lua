-- The train picture of scene 11 (MinigamePhotoExt): six pieces of 120 x 100 whose places ("i0" to "i5", hidden
-- until placed) make a 3 x 2 picture at (120, 200); the loose pieces ("p%da", drawn by the puzzle, so hidden) with
-- their shadows lie on the right, clear of the counter the puzzle writes at (830, 270). No picture other than the
-- places may begin with "i": their count is the number of pieces. The background is the puzzle's own ("board"),
-- not a scene's "back".
folder "levels/11train" {
    back { name = "board" },
    clue { "slots", puzzle = "11train", form = "places", value = "i0,i1,i2,i3,i4,i5" },
    image { "i0", kind = "piece", at = { 120, 200 }, size = { 120, 100 }, hidden = true, label = "1" },
    image { "i1", kind = "piece", at = { 240, 200 }, size = { 120, 100 }, hidden = true, label = "2" },
    image { "i2", kind = "piece", at = { 360, 200 }, size = { 120, 100 }, hidden = true, label = "3" },
    image { "i3", kind = "piece", at = { 120, 300 }, size = { 120, 100 }, hidden = true, label = "4" },
    image { "i4", kind = "piece", at = { 240, 300 }, size = { 120, 100 }, hidden = true, label = "5" },
    image { "i5", kind = "piece", at = { 360, 300 }, size = { 120, 100 }, hidden = true, label = "6" },
    image { "p0s", kind = "plain", at = { 548, 158 }, size = { 120, 100 }, hidden = true, hue = 230 },
    image { "p1s", kind = "plain", at = { 688, 168 }, size = { 120, 100 }, hidden = true, hue = 230 },
    image { "p2s", kind = "plain", at = { 568, 308 }, size = { 120, 100 }, hidden = true, hue = 230 },
    image { "p3s", kind = "plain", at = { 698, 328 }, size = { 120, 100 }, hidden = true, hue = 230 },
    image { "p4s", kind = "plain", at = { 558, 468 }, size = { 120, 100 }, hidden = true, hue = 230 },
    image { "p5s", kind = "plain", at = { 688, 478 }, size = { 120, 100 }, hidden = true, hue = 230 },
    image { "p0a", kind = "piece", at = { 540, 150 }, size = { 120, 100 }, hidden = true, label = "1" },
    image { "p1a", kind = "piece", at = { 680, 160 }, size = { 120, 100 }, hidden = true, label = "2" },
    image { "p2a", kind = "piece", at = { 560, 300 }, size = { 120, 100 }, hidden = true, label = "3" },
    image { "p3a", kind = "piece", at = { 690, 320 }, size = { 120, 100 }, hidden = true, label = "4" },
    image { "p4a", kind = "piece", at = { 550, 460 }, size = { 120, 100 }, hidden = true, label = "5" },
    image { "p5a", kind = "piece", at = { 680, 470 }, size = { 120, 100 }, hidden = true, label = "6" },
    anim { "add",
        { layer = "steam", preset = { "bob", "fade" }, shape = "blob", size = { 64, 40 }, at = { 300, 150 } } },
    sounds { "sfxMgButton", "sfxMgPhotoExt" },
}
