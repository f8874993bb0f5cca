-- The valve board of scene 51 (MinigameKran): ten sockets ("hole0" to "hole9", centred on the places the
-- puzzle fixes) and a tray of five handles on the right. "s1" to "s5" are the handles lying in the tray, "m1" to
-- "m5" the same handles held or mounted: hidden bars on their tray pictures' places, which the puzzle moves onto
-- the sockets and turns once handles sit on sockets 1, 2, 6, 7 and 9. No other picture may begin with "s" or "m".
-- "water" fades out when the valves turn.
folder "levels/51kran" {
    back { },
    image { "hole0", kind = "badge", at = { 85, 165 }, size = { 40, 40 } },
    image { "hole1", kind = "badge", at = { 265, 163 }, size = { 40, 40 } },
    image { "hole2", kind = "badge", at = { 477, 163 }, size = { 40, 40 } },
    image { "hole3", kind = "badge", at = { 540, 230 }, size = { 40, 40 } },
    image { "hole4", kind = "badge", at = { 147, 389 }, size = { 40, 40 } },
    image { "hole5", kind = "badge", at = { 522, 580 }, size = { 40, 40 } },
    image { "hole6", kind = "badge", at = { 525, 680 }, size = { 40, 40 } },
    image { "hole7", kind = "badge", at = { 287, 682 }, size = { 40, 40 } },
    image { "hole8", kind = "badge", at = { 140, 686 }, size = { 40, 40 } },
    image { "hole9", kind = "badge", at = { 905, 530 }, size = { 40, 40 } },
    image { "water", kind = "plain", at = { 620, 620 }, size = { 220, 100 }, hue = 200 },
    image { "s1", kind = "item", at = { 792, 92 }, size = { 56, 56 } },
    image { "s2", kind = "item", at = { 792, 172 }, size = { 56, 56 } },
    image { "s3", kind = "item", at = { 792, 252 }, size = { 56, 56 } },
    image { "s4", kind = "item", at = { 792, 332 }, size = { 56, 56 } },
    image { "s5", kind = "item", at = { 792, 412 }, size = { 56, 56 } },
    image { "m1", kind = "plain", at = { 788, 108 }, size = { 64, 24 }, hidden = true },
    image { "m2", kind = "plain", at = { 788, 188 }, size = { 64, 24 }, hidden = true },
    image { "m3", kind = "plain", at = { 788, 268 }, size = { 64, 24 }, hidden = true },
    image { "m4", kind = "plain", at = { 788, 348 }, size = { 64, 24 }, hidden = true },
    image { "m5", kind = "plain", at = { 788, 428 }, size = { 64, 24 }, hidden = true },
    sounds { "sfxMgButton", "sfxMgKran" },
}
