-- The finale, scene 62 (compiled: Script62): the gallery of twenty buttons, in rows 1, 2, 3 and 5 (there is no
-- row 4), each of which replays one of the game's puzzles once its pressed picture ("_click") has shown for 100
-- ms. The way left leads back to scene 61; the script adds the smoke (content/fx.lua) at (845, 610).
folder "levels/62" {
    back { },
    image { "mg11", kind = "button", at = { 120, 80 }, size = { 112, 64 } },
    image { "mg12", kind = "button", at = { 270, 80 }, size = { 112, 64 } },
    image { "mg13", kind = "button", at = { 420, 80 }, size = { 112, 64 } },
    image { "mg14", kind = "button", at = { 570, 80 }, size = { 112, 64 } },
    image { "mg15", kind = "button", at = { 720, 80 }, size = { 112, 64 } },
    image { "mg21", kind = "button", at = { 120, 200 }, size = { 112, 64 } },
    image { "mg22", kind = "button", at = { 270, 200 }, size = { 112, 64 } },
    image { "mg23", kind = "button", at = { 420, 200 }, size = { 112, 64 } },
    image { "mg24", kind = "button", at = { 570, 200 }, size = { 112, 64 } },
    image { "mg25", kind = "button", at = { 720, 200 }, size = { 112, 64 } },
    image { "mg31", kind = "button", at = { 120, 320 }, size = { 112, 64 } },
    image { "mg32", kind = "button", at = { 270, 320 }, size = { 112, 64 } },
    image { "mg33", kind = "button", at = { 420, 320 }, size = { 112, 64 } },
    image { "mg34", kind = "button", at = { 570, 320 }, size = { 112, 64 } },
    image { "mg35", kind = "button", at = { 720, 320 }, size = { 112, 64 } },
    image { "mg51", kind = "button", at = { 120, 440 }, size = { 112, 64 } },
    image { "mg52", kind = "button", at = { 270, 440 }, size = { 112, 64 } },
    image { "mg53", kind = "button", at = { 420, 440 }, size = { 112, 64 } },
    image { "mg54", kind = "button", at = { 570, 440 }, size = { 112, 64 } },
    image { "mg55", kind = "button", at = { 720, 440 }, size = { 112, 64 } },
    sector { "_61", at = { 24, 80 }, size = { 64, 440 } },
    ambient { clock = { volume = 0.3, loop = 1 } },
}
