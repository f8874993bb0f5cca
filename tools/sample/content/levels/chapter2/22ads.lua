-- Our own indicator panel of chapter 2 (MinigameAds, "22ads"; only Lua scenes open this class). Seven indicators
-- 65 wide, their centres 81 apart from x = 300.5: the panel draws the shutters one pitch apart counted from the
-- first lit face's truncated centre plus one, which odd widths keep in line with the faces. Faces and shutters are
-- drawn by the panel, so hidden. The four buttons toggle indicators 3 5 7, 1 3 5, 4 5 6 7 and 1 2 4; they share one
-- colour, which says nothing of the lamps they switch, and "rule" above the panel says what is wanted.
folder "levels/22ads" {
    image { "rule", kind = "banner", at = { 240, 150 }, size = { 600, 64 }, text = "RULE_LAMPS" },
    image { "panel", kind = "plain", at = { 240, 262 }, size = { 600, 260 } },
    image { "s01", kind = "plain", at = { 268, 300 }, size = { 65, 80 }, hidden = true, hue = 50 },
    image { "s02", kind = "plain", at = { 349, 300 }, size = { 65, 80 }, hidden = true, hue = 50 },
    image { "s03", kind = "plain", at = { 430, 300 }, size = { 65, 80 }, hidden = true, hue = 50 },
    image { "s04", kind = "plain", at = { 511, 300 }, size = { 65, 80 }, hidden = true, hue = 50 },
    image { "s05", kind = "plain", at = { 592, 300 }, size = { 65, 80 }, hidden = true, hue = 50 },
    image { "s06", kind = "plain", at = { 673, 300 }, size = { 65, 80 }, hidden = true, hue = 50 },
    image { "s07", kind = "plain", at = { 754, 300 }, size = { 65, 80 }, hidden = true, hue = 50 },
    image { "a01", kind = "plain", at = { 268, 300 }, size = { 65, 80 }, hidden = true, hue = 240 },
    image { "a02", kind = "plain", at = { 349, 300 }, size = { 65, 80 }, hidden = true, hue = 240 },
    image { "a03", kind = "plain", at = { 430, 300 }, size = { 65, 80 }, hidden = true, hue = 240 },
    image { "a04", kind = "plain", at = { 511, 300 }, size = { 65, 80 }, hidden = true, hue = 240 },
    image { "a05", kind = "plain", at = { 592, 300 }, size = { 65, 80 }, hidden = true, hue = 240 },
    image { "a06", kind = "plain", at = { 673, 300 }, size = { 65, 80 }, hidden = true, hue = 240 },
    image { "a07", kind = "plain", at = { 754, 300 }, size = { 65, 80 }, hidden = true, hue = 240 },
    image { "b01", kind = "button", hue = 160, at = { 268, 440 } },
    image { "b02", kind = "button", hue = 160, at = { 408, 440 } },
    image { "b03", kind = "button", hue = 160, at = { 548, 440 } },
    image { "b04", kind = "button", hue = 160, at = { 688, 440 } },
    sounds { "sfxMgButton", "sfxMgAds" },
}
