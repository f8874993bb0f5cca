-- The table on the floor grid of scene 34 (MinigameTable, "34table"). The grid's cells are 50 pixels from
-- (306, 124) to (712, 520); "floor" shows it. The table is 100 x 80 and stands where the puzzle opens it, on
-- column 2, row 1: its centre at (306 + 100 + 50 - 2, 124 + 50 + 40 - 7) = (454, 207).
folder "levels/34table" {
    image { "floor", kind = "plain", at = { 306, 124 }, size = { 406, 396 } },
    clue { "goal", puzzle = "34table", form = "outline", at = { 354, 217 }, size = { 100, 80 } },
    image { "table", kind = "piece", at = { 404, 167 }, size = { 100, 80 } },
    sounds { "sfxMgButton", "sfxMgTable" },
}
