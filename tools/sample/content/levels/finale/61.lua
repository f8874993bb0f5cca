-- The finale, scene 61 (compiled: Script61), where the game arrives after chapter 5: a tableau of running
-- animations (the arrow to the gallery, the candle, the lamp, the old man with his pipe's smoke, the sea, the
-- present and the radio), the radio that plays the chapters' tunes in turn, and the way right to scene 62. The
-- script adds every animation and the smoke bound to the old man's layer "fx" (content/fx.lua).
folder "levels/61" {
    back { },
    image { "radio2", kind = "plain", at = { 440, 400 }, size = { 120, 90 } },
    sector { "_radio", over = "radio2" },
    sector { "_62", at = { 792, 160 }, size = { 80, 400 } },
    -- Animation layers are placed by their centres, clear of the radio's picture.
    anim { "arr",
        { layer = "arrow", preset = "blink", shape = "marker", ms = 1000, at = { 832, 120 }, size = { 40, 40 } } },
    anim { "svecha",
        { layer = "flame", preset = "blink", shape = "glow", ms = 600, at = { 120, 170 }, size = { 40, 60 } } },
    anim { "lamp", { layer = "lamp", preset = "swing", ms = 3000, at = { 320, 110 }, size = { 60, 60 } } },
    anim { "ded",
        { layer = "body", preset = "bob", ms = 4000, at = { 200, 470 }, size = { 90, 130 } },
        { layer = "fx", preset = "bob", shape = "marker", ms = 4000, at = { 230, 380 }, size = { 20, 20 } } },
    anim { "more", { layer = "waves", preset = "path", ms = 5000, at = { 640, 160 }, size = { 140, 50 } } },
    anim { "prez", { layer = "gift", preset = "swing", ms = 2500, at = { 660, 600 }, size = { 60, 60 } } },
    anim { "radio",
        { layer = "sound", preset = "bob", shape = "marker", ms = 1200, at = { 500, 350 }, size = { 30, 30 } } },
    ambient { birds = { volume = "0.3/0.5", pause = "3/6", pan = "-0.6, 0.6" } },
}

