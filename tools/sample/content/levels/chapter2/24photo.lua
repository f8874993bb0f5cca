-- The sliding picture of scene 24 (MinigamePhotoSqrt): "pic" (540 x 360 from (242, 184)) is cut into 6 x 4 tiles of
-- 90, so the board spans x 242-781 and y 184-543 inside the small frame. The puzzle draws the tiles; "pic" itself is
-- hidden until the picture is whole. "rule" above the board says how to play.
folder "levels/24photo" {
    image { "rule", kind = "banner", at = { 232, 112 }, size = { 560, 64 }, text = "RULE_TILES" },
    image { "pic", kind = "photo", at = { 242, 184 }, size = { 540, 360 }, hidden = true, hue = 20 },
    sounds { "sfxMgButton", "sfxMgPhotoSqrt" },
}
