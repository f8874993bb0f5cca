-- Chapter 4, the jigsaw of scene 43 ("43photo"): the "slon" stand's picture torn into six pieces. The pieces are
-- 100 x 100 and tile the finished picture "final" (300 x 200 from (362, 250)) in name order, row by row; the puzzle
-- scatters them over x 300..700, y 100..650, which each piece fits. Scene 43 opens it with no item, so every piece
-- is in play. The animation "final", a glint beside the corner of the picture, plays once the picture is whole.
folder "levels/43photo" {
    image { "desk", kind = "plain", at = { 0, 0 }, size = { 1024, 768 }, hue = 280 },
    clue { "slots", puzzle = "43photo", form = "places", value = "p01,p02,p03,p04,p05,p06" },
    image { "p01", kind = "photo", at = { 362, 250 }, size = { 100, 100 }, label = "1" },
    image { "p02", kind = "photo", at = { 462, 250 }, size = { 100, 100 }, label = "2" },
    image { "p03", kind = "photo", at = { 562, 250 }, size = { 100, 100 }, label = "3" },
    image { "p04", kind = "photo", at = { 362, 350 }, size = { 100, 100 }, label = "4" },
    image { "p05", kind = "photo", at = { 462, 350 }, size = { 100, 100 }, label = "5" },
    image { "p06", kind = "photo", at = { 562, 350 }, size = { 100, 100 }, label = "6" },
    image { "final", kind = "plain", at = { 362, 250 }, size = { 300, 200 }, hidden = true },
    anim { "final", { layer = "shine", preset = "fade", ms = 1500, at = { 690, 474 }, size = { 40, 40 } } },
    sounds { "sfxMgPhoto" },
}
