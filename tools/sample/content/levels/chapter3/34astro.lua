-- The geared rings of scene 34 (MinigameAstro, "34astro"). The puzzle draws every ring itself, turned, so all four
-- are hidden: "rolb" (120 high, radius 60) stands at the arm's rest place with its centre at (512, 250); the pivot
-- lies 65 below it (the small ring's radius 25 plus the middle ring's 40), at (512, 315), where the dial "roll"
-- turns. "rolm" and "rols" are placed by the puzzle; their places here are those at rest.
folder "levels/34astro" {
    image { "plate", kind = "plain", at = { 312, 115 }, size = { 400, 400 } },
    image { "roll", kind = "item", at = { 372, 175 }, size = { 280, 280 }, hidden = true, hue = 200 },
    image { "rolb", kind = "item", at = { 452, 190 }, size = { 120, 120 }, hidden = true, hue = 40 },
    image { "rolm", kind = "item", at = { 472, 310 }, size = { 80, 80 }, hidden = true },
    image { "rols", kind = "item", at = { 487, 390 }, size = { 50, 50 }, hidden = true },
    sounds { "sfxMgButton" },
}
