-- The map of scene 33's kiosk on two turntables (MinigameRot2, "34rot"). The wheels turn about (590, 313.5) and
-- (440, 313.5); the parts are the cells of a 3 x 3 grid of 75 pixels round each centre, the centres left out, so a
-- quarter turn of the right wheel and a half turn of the left one carry every part from cell to cell and the
-- column x = 515 is the middle zone both wheels share. "p1"-"p3" are that column (group 2), "p4"-"p8" the rest of
-- the right wheel (group 3), "p9"-"p13" the rest of the left one (group 1). The puzzle draws the parts itself, so
-- they are hidden; "fin", the finished map over all of them, shows once the map is whole.
folder "levels/34rot" {
    image { "board", kind = "plain", at = { 300, 176 }, size = { 430, 276 } },
    image { "p1", kind = "plain", at = { 479, 202 }, size = { 72, 73 }, hidden = true },
    image { "p2", kind = "plain", at = { 479, 277 }, size = { 72, 73 }, hidden = true },
    image { "p3", kind = "plain", at = { 479, 352 }, size = { 72, 73 }, hidden = true },
    image { "p4", kind = "plain", at = { 554, 202 }, size = { 72, 73 }, hidden = true },
    image { "p5", kind = "plain", at = { 629, 202 }, size = { 72, 73 }, hidden = true },
    image { "p6", kind = "plain", at = { 629, 277 }, size = { 72, 73 }, hidden = true },
    image { "p7", kind = "plain", at = { 629, 352 }, size = { 72, 73 }, hidden = true },
    image { "p8", kind = "plain", at = { 554, 352 }, size = { 72, 73 }, hidden = true },
    image { "p9", kind = "plain", at = { 404, 202 }, size = { 72, 73 }, hidden = true },
    image { "p10", kind = "plain", at = { 329, 202 }, size = { 72, 73 }, hidden = true },
    image { "p11", kind = "plain", at = { 329, 277 }, size = { 72, 73 }, hidden = true },
    image { "p12", kind = "plain", at = { 329, 352 }, size = { 72, 73 }, hidden = true },
    image { "p13", kind = "plain", at = { 404, 352 }, size = { 72, 73 }, hidden = true },
    image { "fin", kind = "plain", at = { 329, 202 }, size = { 372, 223 }, hidden = true },
    sounds { "sfxMgButton", "sfxMgMapRot" },
}
