-- Chapter 4, the jigsaw of scene 43 ("43photo"): the elephant's picture torn into twelve pieces of 100 x 100
-- that tile the finished picture "final" (400 x 300 from (312, 200)) in name order, row by row; the puzzle
-- scatters them over x 300..700, y 100..650. Scene 43 and the gallery of scene 62 open it with an empty item name,
-- so every piece is in play. The animation "final", a glint beside the corner of the picture, plays once the
-- picture is whole.
folder "levels/43photo" {
    image { "desk", kind = "plain", at = { 0, 0 }, size = { 1024, 768 } },  -- under the pieces; not a scene
    image { "p01", kind = "piece", at = { 312, 200 }, size = { 100, 100 } },
    image { "p02", kind = "piece", at = { 412, 200 }, size = { 100, 100 } },
    image { "p03", kind = "piece", at = { 512, 200 }, size = { 100, 100 } },
    image { "p04", kind = "piece", at = { 612, 200 }, size = { 100, 100 } },
    image { "p05", kind = "piece", at = { 312, 300 }, size = { 100, 100 } },
    image { "p06", kind = "piece", at = { 412, 300 }, size = { 100, 100 } },
    image { "p07", kind = "piece", at = { 512, 300 }, size = { 100, 100 } },
    image { "p08", kind = "piece", at = { 612, 300 }, size = { 100, 100 } },
    image { "p09", kind = "piece", at = { 312, 400 }, size = { 100, 100 } },
    image { "p10", kind = "piece", at = { 412, 400 }, size = { 100, 100 } },
    image { "p11", kind = "piece", at = { 512, 400 }, size = { 100, 100 } },
    image { "p12", kind = "piece", at = { 612, 400 }, size = { 100, 100 } },
    image { "final", kind = "plain", at = { 312, 200 }, size = { 400, 300 }, hidden = true },
    anim { "final", { layer = "shine", preset = "fade", ms = 1500, at = { 740, 524 }, size = { 40, 40 } } },
    }
