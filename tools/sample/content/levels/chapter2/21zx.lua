-- Chapter 2, the ship game on the monitor ("21zx", MinigameZX; its course is the hand-written level.lua). The
-- puzzle draws the course's cells 40 pixels apart from (229, 115), 15 columns by 10 cells (x 209..809, y 95..495),
-- and "monitor" over them, so the monitor is a frame open in the middle and hidden (the puzzle draws it, not the
-- set). The countdown pictures lie in the middle of the screen; the buttons below it.
folder "levels/21zx" {
    back { name = "board" },
    image { "monitor", kind = "frame", at = { 189, 75 }, size = { 640, 440 }, hidden = true },
    image { "start1", kind = "banner", at = { 409, 255 }, size = { 200, 80 }, hidden = true, label = "1" },
    image { "start2", kind = "banner", at = { 409, 255 }, size = { 200, 80 }, hidden = true, label = "2" },
    image { "start3", kind = "banner", at = { 409, 255 }, size = { 200, 80 }, hidden = true, label = "3" },
    image { "bup", kind = "button", at = { 300, 560 }, size = { 120, 60 } },
    image { "bdown", kind = "button", at = { 450, 560 }, size = { 120, 60 } },
    image { "bfire", kind = "button", at = { 640, 560 }, size = { 120, 60 } },
    anim { "monitor", { layer = "lamp", preset = "blink", ms = 1200, shape = "glow", at = { 780, 530 }, size = { 30, 30 } } },
    sounds { "sfxMgButton", "sfxMgZxBut", "sfxMgZxDock", "sfxMgZxCrash", "sfxMgZxStart", "sfxMgZxMove" },
}
