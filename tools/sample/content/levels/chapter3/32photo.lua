-- The sliding picture of scene 32 (MinigamePhotoSqrt2): "pic" (360 x 300 from (332, 234)) is cut into 6 x 5 tiles
-- of 60, so the board spans x 332-691 and y 234-533. "screen", a frame round the board with an open middle, is drawn
-- over the tiles; "hover" is drawn on the marked tile; "picfinal" and the animation "lamp" come at the end.
folder "levels/32photo" {
    back { name = "board" },
    image { "pic", kind = "photo", at = { 332, 234 }, size = { 360, 300 }, hidden = true, hue = 180 },
    image { "picfinal", kind = "plain", at = { 332, 234 }, size = { 360, 300 }, hidden = true, hue = 40 },
    image { "screen", kind = "frame", at = { 316, 218 }, size = { 392, 332 }, hidden = true },
    image { "hover", kind = "frame", at = { 100, 600 }, size = { 60, 60 }, hidden = true, hue = 60 },
    anim { "lamp", { layer = "glow", preset = "blink", shape = "glow", ms = 1200, at = { 720, 200 } } },
    sounds { "sfxMgButton", "sfxMgPhotoSqrt" },
}
