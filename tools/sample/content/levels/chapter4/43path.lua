-- Chapter 4, the link board of scene 44 ("43path", MinigamePath). The grid is 13 x 13 cells of 50 pixels from
-- (175, 80) ("board" covers it): nodes where both cell coordinates are even, 100 pixels apart. The puzzle draws the
-- taken cells itself with "link02" (a node, centred 2 pixels above its cell's middle) and "link01" (a segment
-- between two nodes, turned for the upright ones), tinted in their link's colour, and then "points" over them: one
-- cell at each of the eight endpoint nodes (1, 1)-(5, 5), (1, 3)-(5, 2), (2, 2)-(5, 3) and (4, 1)-(3, 4). All three
-- are hidden in the set.
folder "levels/43path" {
    image { "table", kind = "plain", at = { 0, 0 }, size = { 1024, 768 }, hue = 260 },
    image { "board", kind = "plain", at = { 175, 80 }, size = { 650, 650 }, hue = 40 },
    image { "link01", kind = "plain", at = { 40, 700 }, size = { 72, 14 }, hidden = true },
    image { "link02", kind = "plain", at = { 60, 640 }, size = { 30, 30 }, hidden = true },
    image { "points", kind = "plain", at = { 175, 80 }, size = { 650, 650 }, hidden = true, hue = 300, cells = {
        "0000000000000",
        "0000000000000",
        "0010000010000",
        "0000000000000",
        "0000100000100",
        "0000000000000",
        "0010000000100",
        "0000000000000",
        "0000001000000",
        "0000000000000",
        "0000000000100",
        "0000000000000",
        "0000000000000",
    } },
    sounds { "sfxMgButton" },
}
