-- The pouring vessels (MinigameBox), which no compiled scene opens; the jugs of scene 24 open them. The puzzle draws
-- the units with "c01" (hidden) in a row per vessel from 12 pixels left of and 20 above the vessel's point: (200,
-- 465), (750, 465) and (550, 635); the vessel pictures lie under those rows. The six pour buttons stand in a row at
-- the top.
folder "levels/41box" {
    back { name = "board" },
    image { "vessel1", kind = "plain", at = { 170, 425 }, size = { 180, 60 }, hue = 30, label = "10" },
    image { "vessel2", kind = "plain", at = { 720, 425 }, size = { 140, 60 }, hue = 30, label = "7" },
    image { "vessel3", kind = "plain", at = { 520, 595 }, size = { 80, 60 }, hue = 30, label = "3" },
    image { "c01", kind = "item", at = { 40, 680 }, size = { 24, 40 }, hidden = true, hue = 200 },
    image { "c02", kind = "item", at = { 80, 680 }, size = { 24, 40 }, hidden = true, hue = 200 },
    image { "c03", kind = "item", at = { 120, 680 }, size = { 24, 40 }, hidden = true, hue = 200 },
    image { "b12", kind = "button", at = { 100, 150 }, label = "1>2" },
    image { "b21", kind = "button", at = { 240, 150 }, label = "2>1" },
    image { "b13", kind = "button", at = { 380, 150 }, label = "1>3" },
    image { "b31", kind = "button", at = { 520, 150 }, label = "3>1" },
    image { "b32", kind = "button", at = { 660, 150 }, label = "3>2" },
    image { "b23", kind = "button", at = { 800, 150 }, label = "2>3" },
    sounds { "sfxMgButton" },
}
