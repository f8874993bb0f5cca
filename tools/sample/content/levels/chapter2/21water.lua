-- Chapter 2, the pipe flow ("21water", MinigameWater): the puzzle draws its 8 x 7 tiles itself, centred 81 pixels
-- apart from (228.5, 140.5), so the board covers x 188..836 and y 100..667 of its own background. The signs say the
-- puzzle's rule: "in1" to "in4" stand left of the four rows the water enters by (rows 2 to 5), "out1" to "out4" right
-- of the same rows, where water may leave the board without dripping, and "tank" above the outlet in the top-right
-- corner, which must fill; "rule" under the board says it in words. "water1" to "water4", the streams that fade in
-- once the board is solved, run on from the "out" signs.
local entries = {
    back { name = "board" },
    image { "tank", kind = "plain", at = { 756, 50 }, size = { 80, 44 }, hue = 200, label = "tank" },
    image { "rule", kind = "banner", at = { 188, 674 }, size = { 648, 64 }, text = "RULE_WATER" },
    sounds { "sfxMgButton", "sfxMgWater" },
}
for i = 1, 4 do
    table.insert(entries, image { "in" .. i, kind = "plain", at = { 124, 282 + 81 * (i - 1) }, size = { 60, 42 },
        hue = 200, label = "in>" })
    table.insert(entries, image { "out" .. i, kind = "plain", at = { 840, 282 + 81 * (i - 1) }, size = { 72, 42 },
        hue = 200, label = "out>" })
    table.insert(entries, image { "water" .. i, kind = "plain", at = { 916, 282 + 81 * (i - 1) }, size = { 80, 42 },
        hidden = true, hue = 200 })
end
folder "levels/21water" (entries)

