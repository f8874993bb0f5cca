-- The pouring vessels (MinigameBox), which no compiled scene opens; the jugs of scene 24 open them. The puzzle draws
-- the units with "c01" (hidden; narrow enough that the units of a row, 15 pixels apart, stand apart) in a row per
-- vessel centred from the vessel's point less half a unit: (200, 465), (750, 465) and (550, 635), so the rows lie
-- at y 425..465 and 595..635, and the number each vessel holds ("amount0" to "amount10", hidden) 40 pixels left of
-- its point; the vessel pictures with what they hold lie under those rows. The six pour buttons stand in a row at
-- the top, the card saying that nothing needs the jugs under them, and the puzzle's answers "shared" (five and
-- five) and "nopour" (a pour that moved nothing) under that.
local entries = {
    back { name = "board" },
    image { "vessel1", kind = "plain", at = { 170, 472 }, size = { 180, 44 }, hue = 30, label = "jug of 10" },
    image { "vessel2", kind = "plain", at = { 720, 472 }, size = { 140, 44 }, hue = 30, label = "jug of 7" },
    image { "vessel3", kind = "plain", at = { 496, 642 }, size = { 128, 44 }, hue = 30, label = "jug of 3" },
    image { "c01", kind = "item", at = { 40, 680 }, size = { 14, 40 }, hidden = true, hue = 200 },
    image { "c02", kind = "item", at = { 80, 680 }, size = { 14, 40 }, hidden = true, hue = 200 },
    image { "c03", kind = "item", at = { 120, 680 }, size = { 14, 40 }, hidden = true, hue = 200 },
    image { "b12", kind = "button", at = { 100, 150 }, label = "1>2" },
    image { "b21", kind = "button", at = { 240, 150 }, label = "2>1" },
    image { "b13", kind = "button", at = { 380, 150 }, label = "1>3" },
    image { "b31", kind = "button", at = { 520, 150 }, label = "3>1" },
    image { "b32", kind = "button", at = { 660, 150 }, label = "3>2" },
    image { "b23", kind = "button", at = { 800, 150 }, label = "2>3" },
    image { "goal", kind = "banner", at = { 232, 214 }, size = { 560, 64 }, text = "BOX_GOAL" },
    image { "shared", kind = "banner", hidden = true, at = { 232, 290 }, size = { 560, 44 }, text = "BOX_SHARED" },
    image { "nopour", kind = "banner", hidden = true, at = { 232, 346 }, size = { 560, 44 }, text = "BOX_NOPOUR" },
    sounds { "sfxMgButton" },
}
for n = 0, 10 do
    table.insert(entries, image { "amount" .. n, kind = "plain", at = { 40 + 44 * n, 700 }, size = { 40, 40 },
        hidden = true, hue = 200, label = tostring(n) })
end
folder "levels/41box" (entries)
