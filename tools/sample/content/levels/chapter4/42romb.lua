-- Chapter 4, the five-place slide of scene 42 ("42romb", MinigameRomb) in the small frame. The pieces "s00" to
-- "s03" stand on their own places, a rhomb round the centre (512, 370): top, right, bottom and left, 120 pixels
-- out, so that no two places overlap and every piece can be clicked wherever it stands. The puzzle moves them to
-- their start places when it opens.
folder "levels/42romb" {
    image { "board", kind = "plain", at = { 312, 170 }, size = { 400, 400 }, hue = 210 },
    clue { "homes", puzzle = "42romb", form = "places", value = "s00,s01,s02,s03" },
    image { "s00", kind = "item", at = { 462, 200 }, size = { 100, 100 }, label = "1" },
    image { "s01", kind = "item", at = { 582, 320 }, size = { 100, 100 }, label = "2" },
    image { "s02", kind = "item", at = { 462, 440 }, size = { 100, 100 }, label = "3" },
    image { "s03", kind = "item", at = { 342, 320 }, size = { 100, 100 }, label = "4" },
    sounds { "sfxMgButton", "sfxMgRomb" },
}
