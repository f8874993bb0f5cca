-- The ball rings of scene 23 (MinigameCircle). The inner disc "csmall" (300 square) and the middle disc "cbig" (520
-- square) share the centre (512, 402), the hub; the puzzle puts its places at radius 117 (inner), 223 (middle) and
-- 325 (outer) from it, eight to a ring at 22.5 + 45 k degrees, so the inner places lie on the inner disc, the middle
-- ones on the middle disc outside the inner one, and the outer ones beyond both, clear of the rule's card above. The
-- puzzle draws the discs turned, the cap "but", the dark "hole" where no ball is and the balls itself, so all are
-- hidden. The discs are knobs, whose pointers (between two places) show a turn of one place, where a plain disc
-- turned by an eighth looks the same.
folder "levels/23circle" {
    back { name = "board" },
    image { "rule", kind = "banner", at = { 40, 14 }, size = { 840, 64 }, text = "RULE_BALLS" },
    image { "cbig", kind = "knob", at = { 252, 142 }, size = { 520, 520 }, hidden = true, hue = 30 },
    image { "csmall", kind = "knob", at = { 362, 252 }, size = { 300, 300 }, hidden = true, hue = 190 },
    image { "but", kind = "item", at = { 492, 382 }, size = { 40, 40 }, hidden = true, hue = 50 },
    image { "hole", kind = "hole", at = { 190, 660 }, size = { 36, 36 }, hidden = true },
    image { "green", kind = "item", at = { 40, 660 }, size = { 36, 36 }, hidden = true, hue = 120 },
    image { "blue", kind = "item", at = { 90, 660 }, size = { 36, 36 }, hidden = true, hue = 230 },
    image { "red", kind = "item", at = { 140, 660 }, size = { 36, 36 }, hidden = true, hue = 0 },
    sounds { "sfxMgButton", "sfxMgCircle", "sfxMgCircleSmall", "sfxMgCircleBig" },
}
