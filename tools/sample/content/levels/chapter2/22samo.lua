-- The picture pieces of scene 22 (MinigamePhotoExt): four pieces of 130 x 110 whose places ("i0" to "i3", hidden
-- until placed) make a 2 x 2 picture at (160, 220); the loose pieces ("p%da", drawn by the puzzle, so hidden) with
-- their shadows lie on the right, clear of the counter the puzzle writes at (830, 270). No other picture may begin
-- with "i". A piece and its place share a hue, so that a laid piece keeps its colour. The animation "add" plays from
-- the opening.
folder "levels/22samo" {
    back { name = "board" },
    clue { "slots", puzzle = "22samo", form = "places", value = "i0,i1,i2,i3" },
    image { "i0", kind = "piece", at = { 160, 220 }, size = { 130, 110 }, hidden = true, hue = 15, label = "1" },
    image { "i1", kind = "piece", at = { 290, 220 }, size = { 130, 110 }, hidden = true, hue = 105, label = "2" },
    image { "i2", kind = "piece", at = { 160, 330 }, size = { 130, 110 }, hidden = true, hue = 195, label = "3" },
    image { "i3", kind = "piece", at = { 290, 330 }, size = { 130, 110 }, hidden = true, hue = 285, label = "4" },
    image { "p0s", kind = "plain", at = { 568, 168 }, size = { 130, 110 }, hidden = true, hue = 230 },
    image { "p1s", kind = "plain", at = { 638, 458 }, size = { 130, 110 }, hidden = true, hue = 230 },
    image { "p2s", kind = "plain", at = { 528, 318 }, size = { 130, 110 }, hidden = true, hue = 230 },
    image { "p3s", kind = "plain", at = { 478, 518 }, size = { 130, 110 }, hidden = true, hue = 230 },
    image { "p0a", kind = "piece", at = { 560, 160 }, size = { 130, 110 }, hidden = true, hue = 15, label = "1" },
    image { "p1a", kind = "piece", at = { 630, 450 }, size = { 130, 110 }, hidden = true, hue = 105, label = "2" },
    image { "p2a", kind = "piece", at = { 520, 310 }, size = { 130, 110 }, hidden = true, hue = 195, label = "3" },
    image { "p3a", kind = "piece", at = { 470, 510 }, size = { 130, 110 }, hidden = true, hue = 285, label = "4" },
    anim { "add",
        { layer = "dust", preset = { "bob", "fade" }, shape = "blob", size = { 64, 40 }, at = { 340, 140 } } },
    sounds { "sfxMgButton", "sfxMgPhotoExt" },
}
