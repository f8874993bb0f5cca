-- The lever lock of scene 53 (MinigameCode3, code 2133): two big levers with a small one over each inner edge, and
-- the stick between them. The lock draws the levers turned at their own places, so they are hidden; "close" runs
-- at opening and on a wrong pull, "open" when the lock opens.
folder "levels/53code" {
    image { "face", kind = "plain", at = { 260, 220 }, size = { 504, 320 } },
    image { "stick", kind = "plain", at = { 480, 250 }, size = { 64, 220 } },
    image { "bigl", kind = "lever", at = { 300, 280 }, size = { 60, 200 }, hidden = true },
    image { "smalll", kind = "lever", at = { 345, 320 }, size = { 40, 120 }, hidden = true },
    image { "bigr", kind = "lever", at = { 664, 280 }, size = { 60, 200 }, hidden = true },
    image { "smallr", kind = "lever", at = { 639, 320 }, size = { 40, 120 }, hidden = true },
    anim { "close",
        { layer = "bolt", preset = "bob", shape = "blob", size = { 48, 32 }, at = { 512, 500 }, ms = 600 } },
    anim { "open",
        { layer = "bolt", preset = "swing", shape = "blob", size = { 48, 32 }, at = { 512, 500 }, ms = 900 } },
    sounds { "sfxMgButton", "sfxMgCode3", "sfxMgCode3Test" },
}
