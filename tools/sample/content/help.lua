-- The puzzles' help pictures, "help/" + the instance name, shown centred on the screen.
folder "help" {
    image { "11code", kind = "banner", size = { 480, 300 } },
    image { "11lamp", kind = "banner", size = { 480, 300 } },
    image { "11train", kind = "banner", size = { 480, 300 } },
    image { "34code", kind = "banner", size = { 480, 300 } },
    image { "53code", kind = "banner", size = { 480, 300 } },
    image { "11spy", kind = "banner", size = { 480, 300 } },
    image { "13photo", kind = "banner", size = { 480, 300 } },
    image { "14bubbles", kind = "banner", size = { 480, 300 } },
    image { "testlock", kind = "banner", size = { 480, 300 } },
    -- The bonus overlay shows no help, but the puzzles' base loads a help page for every instance.
    image { "bonus01", kind = "banner", size = { 480, 300 } },
}
