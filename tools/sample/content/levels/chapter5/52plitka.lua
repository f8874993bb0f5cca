-- The tile walk of scene 52 (MinigamePlitka): a 6 x 6 board of 70-pixel tiles whose first tile is centred at
-- (339, 177), so the board spans 304-724 and 142-562 ("board" shows through the uncovered tiles). The puzzle draws
-- a cover ("close01" to "close05") on every covered tile and the pulsing ring "hover" on the tiles that can be taken
-- next, each centred on its tile, so all are hidden here.
folder "levels/52plitka" {
    back { },
    image { "board", kind = "plain", at = { 304, 142 }, size = { 420, 420 }, hue = 35 },
    image { "close01", kind = "plain", at = { 40, 200 }, size = { 70, 70 }, hidden = true, hue = 0 },
    image { "close02", kind = "plain", at = { 40, 280 }, size = { 70, 70 }, hidden = true, hue = 70 },
    image { "close03", kind = "plain", at = { 40, 360 }, size = { 70, 70 }, hidden = true, hue = 130 },
    image { "close04", kind = "plain", at = { 40, 440 }, size = { 70, 70 }, hidden = true, hue = 250 },
    image { "close05", kind = "plain", at = { 40, 520 }, size = { 70, 70 }, hidden = true, hue = 310 },
    image { "hover", kind = "frame", at = { 120, 200 }, size = { 70, 70 }, hidden = true, hue = 195 },
    sounds { "sfxMgButton", "sfxMgPlitka" },
}
