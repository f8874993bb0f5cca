-- Chapter 2, the pipe flow ("21water", MinigameWater): the puzzle draws its 8 x 7 tiles itself, centred 81 pixels
-- apart from (228.5, 140.5), so the board covers x 188..836 and y 100..667 of its own background; "water1" to
-- "water4", the streams that fade in once the water reaches the outlet, lie right of it.
local entries = {
    back { name = "board" },
    sounds { "sfxMgButton", "sfxMgWater" },
}
for i = 1, 4 do
    table.insert(entries, image { "water" .. i, kind = "plain", at = { 856, 100 + 130 * (i - 1) }, size = { 96, 110 },
        hidden = true, hue = 200 })
end
folder "levels/21water" (entries)

