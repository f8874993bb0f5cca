-- Chapter 1, the jigsaw of scene 13 ("13photo"): a photograph of the pump room torn into twelve pieces. The pieces
-- are 100 x 100, cut from the finished picture "final" (400 x 300 from (312, 200)) in name order, row by row, so that
-- laid together they show it; the puzzle scatters them over x 300..700, y 100..650, which each piece fits. The
-- chapter's scene opens it with the collected count of an item as the number of pieces in play (the first ones in
-- name order). The animation "final", a glint beside the corner of the picture, plays once the picture is whole.
folder "levels/13photo" {
    image { "desk", kind = "plain", at = { 0, 0 }, size = { 1024, 768 } },  -- under the pieces; not a scene
    clue { "slots", puzzle = "13photo", form = "places", value = "p01,p02,p03,p04,p05,p06,p07,p08,p09,p10,p11,p12" },
    image { "p01", kind = "photo", cut = "final", at = { 312, 200 }, size = { 100, 100 }, label = "1" },
    image { "p02", kind = "photo", cut = "final", at = { 412, 200 }, size = { 100, 100 }, label = "2" },
    image { "p03", kind = "photo", cut = "final", at = { 512, 200 }, size = { 100, 100 }, label = "3" },
    image { "p04", kind = "photo", cut = "final", at = { 612, 200 }, size = { 100, 100 }, label = "4" },
    image { "p05", kind = "photo", cut = "final", at = { 312, 300 }, size = { 100, 100 }, label = "5" },
    image { "p06", kind = "photo", cut = "final", at = { 412, 300 }, size = { 100, 100 }, label = "6" },
    image { "p07", kind = "photo", cut = "final", at = { 512, 300 }, size = { 100, 100 }, label = "7" },
    image { "p08", kind = "photo", cut = "final", at = { 612, 300 }, size = { 100, 100 }, label = "8" },
    image { "p09", kind = "photo", cut = "final", at = { 312, 400 }, size = { 100, 100 }, label = "9" },
    image { "p10", kind = "photo", cut = "final", at = { 412, 400 }, size = { 100, 100 }, label = "10" },
    image { "p11", kind = "photo", cut = "final", at = { 512, 400 }, size = { 100, 100 }, label = "11" },
    image { "p12", kind = "photo", cut = "final", at = { 612, 400 }, size = { 100, 100 }, label = "12" },
    image { "final", kind = "photo", at = { 312, 200 }, size = { 400, 300 }, hidden = true, hue = 190 },
    anim { "final", { layer = "shine", preset = "fade", ms = 1500, at = { 740, 524 }, size = { 40, 40 } } },
    sounds { "sfxMgPhoto" },
}
