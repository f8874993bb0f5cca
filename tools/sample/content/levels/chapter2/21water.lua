-- Chapter 2, the pipe flow ("21water", MinigameWater): the puzzle draws its 8 x 7 tiles itself, centred 81 pixels
-- apart from (228.5, 140.5), so the board covers x 188..836 and y 100..667 of its own background; "water1" to
-- "water4", the streams that fade in once the water reaches the outlet, lie right of it. The signs "in1" to "in4"
-- stand left of the four rows the water enters by (rows 2 to 5), and "out" above the outlet in the top-right corner.
local entries = {
    back { name = "board" },
    image { "out", kind = "plain", at = { 756, 50 }, size = { 80, 44 }, hue = 200, label = "out" },
    sounds { "sfxMgButton", "sfxMgWater" },
}
for i = 1, 4 do
    table.insert(entries, image { "in" .. i, kind = "plain", at = { 124, 282 + 81 * (i - 1) }, size = { 60, 42 },
        hue = 200, label = "in>" })
end
for i = 1, 4 do
    table.insert(entries, image { "water" .. i, kind = "plain", at = { 856, 100 + 130 * (i - 1) }, size = { 96, 110 },
        hidden = true, hue = 200 })
end
folder "levels/21water" (entries)

