-- Chapter 2, scene 21: the signal room, left of scene 22, where the chapter ends. The signal post opens the signal
-- sequence ("21chain"), which switches the monitor on; the pipes take the valve from scene 22 and then open the pipe
-- flow ("21water"); with both done the monitor opens the ship game ("21zx"), and bringing the ship home ends the
-- chapter with "31" as the next scene. The way on the right ("wayback") leads back to scene 22; the gear that turns
-- answers a click with a message. Six of the chapter's
-- picture pieces lie about; the banners "msg_*" carry the scene's messages (their words are the strings table's rows of
-- the same names).
folder "levels/21" {
    back { },
    image { "signal", kind = "plain", at = { 100, 120 }, size = { 200, 180 }, label = "signal" },
    image { "pipes", kind = "plain", at = { 380, 440 }, size = { 260, 140 }, label = "pipes" },
    image { "valvefit", kind = "item", hidden = true, at = { 486, 486 }, label = "valve" },
    image { "monitor", kind = "plain", done = true, at = { 620, 120 }, size = { 240, 180 }, label = "monitor" },
    image { "pazzle20", kind = "piece", done = true, at = { 380, 120 } },
    image { "pazzle21", kind = "piece", done = true, at = { 400, 300 } },
    image { "pazzle22", kind = "piece", done = true, at = { 700, 380 } },
    image { "pazzle23", kind = "piece", done = true, at = { 60, 580 } },
    image { "pazzle24", kind = "piece", done = true, at = { 260, 560 } },
    image { "pazzle25", kind = "piece", done = true, at = { 720, 560 } },
    image { "msg_monitor", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_monitor" },
    image { "msg_monitorpipes", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 },
            text = "msg_monitorpipes" },
    image { "msg_monitorsignal", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 },
            text = "msg_monitorsignal" },
    image { "msg_valve", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_valve" },
    image { "msg_pipes", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_pipes" },
    -- The pipes' valve is in the panel: take it from there and click here.
    image { "msg_takevalve21", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 },
            text = "msg_takevalve21" },
    image { "msg_gear21", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_gear21" },
    image { "msg_nouse", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_nouse" },
    image { "msg_already", kind = "banner", hidden = true, at = { 424, 20 }, size = { 496, 44 }, text = "msg_already" },
    sector { "_signal", over = "signal" },
    sector { "_pipes", over = "pipes" },
    sector { "_monitor", over = "monitor" },
    -- Below the items at the right edge, which would cover it higher up.
    image { "wayback", kind = "plain", at = { 936, 520 }, size = { 64, 200 }, label = "back" },
    sector { "_back", at = { 936, 520 }, size = { 64, 200 } },
    anim { "wheel21", { layer = "wheel", preset = "spin", ms = 2400, shape = "gear", size = { 56, 56 },
        at = { 160, 480 } } },
    -- The turning gear invites a click: it answers that it turns by itself.
    sector { "_gear", at = { 132, 452 }, size = { 56, 56 }, label = "gear" },
    sounds { "sfxC2Signal", "sfxC2Valve", "sfxC2Water", "sfxC2Ship" },
    ambient { wind = { volume = "0.3/0.6", pause = "2/5", pan = "-0.5, 0.5" } },
}
