-- The box lock of scene 11 (MinigameCode, code 713): three digit wheels in windows at x 372, 480 and 588 (64 x 80,
-- y 300), each window its sector. The lock draws "bg", the wheels, "box" and "glass" itself, so they are hidden;
-- a digit rests where "inum0" stands and rolls in from one digit height above, and the two shades of the set lie
-- over the wheels above and below the windows. "bg2" and "bg3" give the second and third wheel's column.
folder "levels/11code" {
    image { "bg", kind = "plain", at = { 332, 220 }, size = { 360, 240 }, hidden = true },
    image { "box", kind = "frame", at = { 356, 284 }, size = { 312, 112 }, hidden = true },
    image { "glass", kind = "frame", at = { 340, 268 }, size = { 344, 144 }, hidden = true },
    image { "inum0", kind = "plain", at = { 372, 300 }, size = { 64, 80 }, hidden = true, label = "0" },
    image { "inum1", kind = "plain", at = { 372, 300 }, size = { 64, 80 }, hidden = true, label = "1" },
    image { "inum2", kind = "plain", at = { 372, 300 }, size = { 64, 80 }, hidden = true, label = "2" },
    image { "inum3", kind = "plain", at = { 372, 300 }, size = { 64, 80 }, hidden = true, label = "3" },
    image { "inum4", kind = "plain", at = { 372, 300 }, size = { 64, 80 }, hidden = true, label = "4" },
    image { "inum5", kind = "plain", at = { 372, 300 }, size = { 64, 80 }, hidden = true, label = "5" },
    image { "inum6", kind = "plain", at = { 372, 300 }, size = { 64, 80 }, hidden = true, label = "6" },
    image { "inum7", kind = "plain", at = { 372, 300 }, size = { 64, 80 }, hidden = true, label = "7" },
    image { "inum8", kind = "plain", at = { 372, 300 }, size = { 64, 80 }, hidden = true, label = "8" },
    image { "inum9", kind = "plain", at = { 372, 300 }, size = { 64, 80 }, hidden = true, label = "9" },
    image { "bg2", kind = "plain", at = { 480, 300 }, size = { 64, 80 }, hidden = true },
    image { "bg3", kind = "plain", at = { 588, 300 }, size = { 64, 80 }, hidden = true },
    image { "shadeup", kind = "plain", at = { 332, 180 }, size = { 360, 104 } },
    image { "shadedown", kind = "plain", at = { 332, 396 }, size = { 360, 84 } },
    image { "but", kind = "button", at = { 452, 500 }, size = { 120, 40 }, label = "open" },
    sector { "_num1", at = { 372, 300 }, size = { 64, 80 } },
    sector { "_num2", at = { 480, 300 }, size = { 64, 80 } },
    sector { "_num3", at = { 588, 300 }, size = { 64, 80 } },
    sounds { "sfxMgButton", "sfxMgCodeMove", "sfxMgCodeFalse" },
}
