-- Our own test puzzle, a lock of two buttons pressed in the order its level.lua gives (assets/levels/testlock).
folder "levels/testlock" {
    image { "panel", kind = "plain", at = { 212, 184 }, size = { 600, 400 }, hue = 40 },
    image { "b1", kind = "button", at = { 300, 340 }, size = { 120, 80 }, hue = 120 },
    image { "b2", kind = "button", at = { 604, 340 }, size = { 120, 80 }, hue = 0 },
}
