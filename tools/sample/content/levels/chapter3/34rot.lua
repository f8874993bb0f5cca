-- The map of scene 33's kiosk on two turntables (MinigameRot2, "34rot"). The wheels turn about (590, 313.5) and
-- (440, 313.5); the parts are the cells of a 3 x 3 grid of 75 pixels round each centre, the centres left out, so a
-- quarter turn of the right wheel and a half turn of the left one carry every part from cell to cell and the
-- column x = 515 is the middle zone both wheels share. "p1"-"p3" are that column (group 2), "p4"-"p8" the rest of
-- the right wheel (group 3), "p9"-"p13" the rest of the left one (group 1). The puzzle draws the parts itself, so
-- they are hidden; "fin", the finished map over all of them, shows once the map is whole.
folder "levels/34rot" {
    image { "board", kind = "plain", at = { 300, 176 }, size = { 430, 276 } },
    clue { "homes", puzzle = "34rot", form = "places", value = "p1,p2,p3,p4,p5,p6,p7,p8,p9,p10,p11,p12,p13" },
    image { "p1", kind = "plain", hue = 50, at = { 479, 202 }, size = { 72, 73 }, hidden = true, label = "2" },
    image { "p2", kind = "plain", hue = 50, at = { 479, 277 }, size = { 72, 73 }, hidden = true, label = "2" },
    image { "p3", kind = "plain", hue = 50, at = { 479, 352 }, size = { 72, 73 }, hidden = true, label = "2" },
    image { "p4", kind = "plain", hue = 200, at = { 554, 202 }, size = { 72, 73 }, hidden = true, label = "3" },
    image { "p5", kind = "plain", hue = 200, at = { 629, 202 }, size = { 72, 73 }, hidden = true, label = "3" },
    image { "p6", kind = "plain", hue = 200, at = { 629, 277 }, size = { 72, 73 }, hidden = true, label = "3" },
    image { "p7", kind = "plain", hue = 200, at = { 629, 352 }, size = { 72, 73 }, hidden = true, label = "3" },
    image { "p8", kind = "plain", hue = 200, at = { 554, 352 }, size = { 72, 73 }, hidden = true, label = "3" },
    image { "p9", kind = "plain", hue = 120, at = { 404, 202 }, size = { 72, 73 }, hidden = true, label = "1" },
    image { "p10", kind = "plain", hue = 120, at = { 329, 202 }, size = { 72, 73 }, hidden = true, label = "1" },
    image { "p11", kind = "plain", hue = 120, at = { 329, 277 }, size = { 72, 73 }, hidden = true, label = "1" },
    image { "p12", kind = "plain", hue = 120, at = { 329, 352 }, size = { 72, 73 }, hidden = true, label = "1" },
    image { "p13", kind = "plain", hue = 120, at = { 404, 352 }, size = { 72, 73 }, hidden = true, label = "1" },
    image { "fin", kind = "plain", at = { 329, 202 }, size = { 372, 223 }, hidden = true },
    sounds { "sfxMgButton", "sfxMgMapRot" },
}
