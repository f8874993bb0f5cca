-- Chapter 3, the vertical ship game on the monitor of scene 34 ("34zx", MinigameZX2). The puzzle draws the course's
-- cells 40 pixels apart from (229, 115), 15 cells by 10 rows (x 209..809, y 95..495), and "monitor" over them, so
-- the monitor is a frame open in the middle and hidden. The course ("level.pdt", 15 cells a row, read top row first)
-- is written below as a map: # wall, . water, a b c sea creatures, k kit, f finish. The ship starts in the third
-- row, in the middle; the kits run up their columns beside the walls, towards the ship.
local map = {
    "#.............#", "#.............#", "#.............#", "#.............#", "#.............#",
    "#.............#", "#......########", "#.............#", "#.............#", "########......#",
    "#.............#", "#.............#", "#....a........#", "#.........b...#", "#k...........k#",
    "#.............#", "#.............#", "#####....######", "#.............#", "#.............#",
    "#.c.........c.#", "#.............#", "#k...........k#", "#.............#", "#......#......#",
    "#......#......#", "#.............#", "#.............#", "#.............#", "#.............#",
    "#.............#", "#fffffffffffff#", "#.............#", "#.............#", "#.............#",
    "#.............#", "#.............#", "#.............#", "#.............#", "#.............#",
}
local value = { ["#"] = 2, ["."] = 1, a = 3, b = 4, c = 5, k = 6, f = 8 }
local course = {}
for _, row in ipairs(map) do
    assert(#row == 15, "a course row holds 15 cells")
    for i = 1, 15 do table.insert(course, value[row:sub(i, i)]) end
end
folder "levels/34zx" {
    back { name = "board" },
    pdt { "level", values = course },
    image { "monitor", kind = "frame", at = { 189, 75 }, size = { 640, 440 }, hidden = true },
    image { "start1", kind = "banner", at = { 409, 255 }, size = { 200, 80 }, hidden = true, label = "1" },
    image { "start2", kind = "banner", at = { 409, 255 }, size = { 200, 80 }, hidden = true, label = "2" },
    image { "start3", kind = "banner", at = { 409, 255 }, size = { 200, 80 }, hidden = true, label = "3" },
    image { "bup", kind = "button", at = { 300, 560 }, size = { 120, 60 } },
    image { "bdown", kind = "button", at = { 450, 560 }, size = { 120, 60 } },
    image { "bfire", kind = "button", at = { 640, 560 }, size = { 120, 60 } },
    anim { "monitor", { layer = "lamp", preset = "blink", ms = 1200, shape = "glow", at = { 780, 530 }, size = { 30, 30 } } },
    sounds { "sfxMgButton", "sfxMgZxBut", "sfxMgZxCrash", "sfxMgZxStart", "sfxMgZxMove" },
}
