-- The puzzles' help pages, shown in the middle of the screen on a hint request while the puzzle is open.
folder "help" {
    image { "testlock", kind = "banner", size = { 560, 360 } },
    image { "11code", kind = "banner", size = { 560, 360 } },
    image { "11lamp", kind = "banner", size = { 560, 360 } },
    image { "11train", kind = "banner", size = { 560, 360 } },
    image { "11spy", kind = "banner", size = { 560, 360 } },
    image { "13photo", kind = "banner", size = { 560, 360 } },
    image { "14bubbles", kind = "banner", size = { 560, 360 } },
}
