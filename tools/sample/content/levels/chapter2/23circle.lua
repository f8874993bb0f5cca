-- The ball rings of scene 23 (MinigameCircle). The inner disc "csmall" (300 square) and the middle disc "cbig" (520
-- square) share the centre (512, 384), the hub; the puzzle puts its places at radius 117 (inner), 223 (middle) and
-- 325 (outer) from it, eight to a ring at 22.5 + 45 k degrees, so the inner places lie on the inner disc, the middle
-- ones on the middle disc outside the inner one, and the outer ones beyond both. The puzzle draws the discs turned,
-- the cap "but" and the balls itself, so all are hidden.
folder "levels/23circle" {
    back { name = "board" },
    image { "cbig", kind = "item", at = { 252, 124 }, size = { 520, 520 }, hidden = true, hue = 30 },
    image { "csmall", kind = "item", at = { 362, 234 }, size = { 300, 300 }, hidden = true, hue = 190 },
    image { "but", kind = "item", at = { 492, 364 }, size = { 40, 40 }, hidden = true, hue = 50 },
    image { "green", kind = "item", at = { 40, 660 }, size = { 36, 36 }, hidden = true, hue = 120 },
    image { "blue", kind = "item", at = { 90, 660 }, size = { 36, 36 }, hidden = true, hue = 230 },
    image { "red", kind = "item", at = { 140, 660 }, size = { 36, 36 }, hidden = true, hue = 0 },
    sounds { "sfxMgButton", "sfxMgCircle", "sfxMgCircleSmall", "sfxMgCircleBig" },
}
