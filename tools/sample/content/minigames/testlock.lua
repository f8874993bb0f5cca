-- Our own test puzzle, a lock of two buttons pressed in the order its level.lua gives (assets/levels/testlock).
folder "levels/testlock" {
    image { "panel", kind = "plain", at = { 212, 184 }, size = { 600, 400 }, hue = 40 },
    clue { "order", puzzle = "testlock", form = "order", value = "21", at = { 428, 220 } },
    image { "b1", kind = "button", at = { 300, 340 }, size = { 120, 80 }, hue = 120, label = "1" },
    image { "b2", kind = "button", at = { 604, 340 }, size = { 120, 80 }, hue = 0, label = "2" },
}
