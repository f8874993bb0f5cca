-- The lamp square in the box of scene 11 (MinigameRot). Lamp (0, 0) is centred where "nred" stands (416, 284), and
-- the cell is the distance to "nblue" (96), so the lamps' centres run 416-608 and 284-476; the square draws the
-- lamps with these textures and the block marks ("hover" while choosing, "sel" while a block swings) itself, so
-- all are hidden. Each mark frames its 2 x 2 block.
folder "levels/11lamp" {
    image { "panel", kind = "plain", at = { 340, 208 }, size = { 344, 352 } },
    image { "nred", kind = "item", at = { 380, 248 }, size = { 72, 72 }, hidden = true, hue = 0 },
    image { "nblue", kind = "item", at = { 476, 248 }, size = { 72, 72 }, hidden = true, hue = 220 },
    image { "ngreen", kind = "item", at = { 572, 248 }, size = { 72, 72 }, hidden = true, hue = 120 },
    image { "hover00", kind = "frame", at = { 372, 240 }, size = { 184, 184 }, hidden = true },
    image { "hover10", kind = "frame", at = { 468, 240 }, size = { 184, 184 }, hidden = true },
    image { "hover01", kind = "frame", at = { 372, 336 }, size = { 184, 184 }, hidden = true },
    image { "hover11", kind = "frame", at = { 468, 336 }, size = { 184, 184 }, hidden = true },
    image { "sel00", kind = "frame", at = { 372, 240 }, size = { 184, 184 }, hidden = true },
    image { "sel10", kind = "frame", at = { 468, 240 }, size = { 184, 184 }, hidden = true },
    image { "sel01", kind = "frame", at = { 372, 336 }, size = { 184, 184 }, hidden = true },
    image { "sel11", kind = "frame", at = { 468, 336 }, size = { 184, 184 }, hidden = true },
    sounds { "sfxMgButton", "sfxMgRot" },
}
