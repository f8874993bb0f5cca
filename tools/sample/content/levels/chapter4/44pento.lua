-- Chapter 4, the shape board of scene 44 ("44pento", MinigamePento). The board is 8 x 6 cells of 60 pixels from
-- (270, 160) ("board" shows it). The ten pieces "i01" to "i10" (hidden: the puzzle draws them) are cut from one tiling
-- of the board, eight of five squares and two of four; each is a picture of its 60-pixel cells lying in the tray
-- round the board, over its shadow "s01" to "s10". "shape.pdt" holds each piece's 5 x 5 mask row by row, then its
-- width and height in cells, in the pieces' name order; the masks are the pictures' cells. The tiling, by piece:
--     1  2  2  2  3  3  3  4
--     1  1  2  2  3  4  4  4
--     1  5  5  6  3  4  7  7
--     5  5  6  6  6  8  9  7
--    10  5 10  6  8  8  9  7
--    10 10 10  8  8  9  9  9
folder "levels/44pento" {
    image { "table", kind = "plain", at = { 0, 0 }, size = { 1024, 768 }, hue = 95 },
    image { "board", kind = "plain", at = { 270, 160 }, size = { 480, 360 }, hue = 50 },
    image { "i01", at = { 90, 30 }, size = { 120, 180 }, cells = { "10", "11", "10" }, hidden = true },
    image { "i02", at = { 300, 28 }, size = { 180, 120 }, cells = { "111", "011" }, hidden = true },
    image { "i03", at = { 60, 284 }, size = { 180, 180 }, cells = { "111", "100", "100" }, hidden = true },
    image { "i04", at = { 60, 538 }, size = { 180, 180 }, cells = { "001", "111", "100" }, hidden = true },
    image { "i05", at = { 790, 90 }, size = { 180, 180 }, cells = { "011", "110", "010" }, hidden = true },
    image { "i06", at = { 790, 320 }, size = { 180, 180 }, cells = { "010", "111", "010" }, hidden = true },
    image { "i07", at = { 820, 550 }, size = { 120, 180 }, cells = { "11", "01", "01" }, hidden = true },
    image { "i08", at = { 300, 548 }, size = { 180, 180 }, cells = { "001", "011", "110" }, hidden = true },
    image { "i09", at = { 540, 548 }, size = { 180, 180 }, cells = { "010", "010", "111" }, hidden = true },
    image { "i10", at = { 540, 28 }, size = { 180, 120 }, cells = { "101", "111" }, hidden = true },
    image { "s01", at = { 90, 30 }, size = { 120, 180 }, cells = { "10", "11", "10" }, hue = 30 },
    image { "s02", at = { 300, 28 }, size = { 180, 120 }, cells = { "111", "011" }, hue = 30 },
    image { "s03", at = { 60, 284 }, size = { 180, 180 }, cells = { "111", "100", "100" }, hue = 30 },
    image { "s04", at = { 60, 538 }, size = { 180, 180 }, cells = { "001", "111", "100" }, hue = 30 },
    image { "s05", at = { 790, 90 }, size = { 180, 180 }, cells = { "011", "110", "010" }, hue = 30 },
    image { "s06", at = { 790, 320 }, size = { 180, 180 }, cells = { "010", "111", "010" }, hue = 30 },
    image { "s07", at = { 820, 550 }, size = { 120, 180 }, cells = { "11", "01", "01" }, hue = 30 },
    image { "s08", at = { 300, 548 }, size = { 180, 180 }, cells = { "001", "011", "110" }, hue = 30 },
    image { "s09", at = { 540, 548 }, size = { 180, 180 }, cells = { "010", "010", "111" }, hue = 30 },
    image { "s10", at = { 540, 28 }, size = { 180, 120 }, cells = { "101", "111" }, hue = 30 },
    pdt { "shape", values = {
        1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3,  -- i01
        1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2,  -- i02
        1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3,  -- i03
        0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3,  -- i04
        0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3,  -- i05
        0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3,  -- i06
        1, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3,  -- i07
        0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3,  -- i08
        0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3,  -- i09
        1, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2,  -- i10
    } },
    sounds { "sfxMgButton", "sfxMgPento" },
}
