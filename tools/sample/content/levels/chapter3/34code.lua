-- The four-knob lock of scene 34 (MinigameCode2, code 3132). The lock draws the digit pictures "n1" to "n4"
-- centred at the fixed places (315, 260), (440, 260), (560, 260) and (685, 260) ("n1" stands at the first) over
-- the windows, and the knobs "b01" to "b04" turned at their own places, so both are hidden; "na" to "nd" are only
-- looked up.
folder "levels/34code" {
    image { "face", kind = "plain", at = { 235, 180 }, size = { 554, 320 } },
    image { "win1", kind = "plain", at = { 267, 204 }, size = { 96, 112 } },
    image { "win2", kind = "plain", at = { 392, 204 }, size = { 96, 112 } },
    image { "win3", kind = "plain", at = { 512, 204 }, size = { 96, 112 } },
    image { "win4", kind = "plain", at = { 637, 204 }, size = { 96, 112 } },
    image { "n1", kind = "plain", at = { 275, 212 }, size = { 80, 96 }, hidden = true, label = "1" },
    image { "n2", kind = "plain", at = { 275, 212 }, size = { 80, 96 }, hidden = true, label = "2" },
    image { "n3", kind = "plain", at = { 275, 212 }, size = { 80, 96 }, hidden = true, label = "3" },
    image { "n4", kind = "plain", at = { 275, 212 }, size = { 80, 96 }, hidden = true, label = "4" },
    image { "na", kind = "plain", hidden = true },
    image { "nb", kind = "plain", hidden = true },
    image { "nc", kind = "plain", hidden = true },
    image { "nd", kind = "plain", hidden = true },
    image { "b01", kind = "knob", at = { 275, 380 }, size = { 80, 80 }, hidden = true },
    image { "b02", kind = "knob", at = { 400, 380 }, size = { 80, 80 }, hidden = true },
    image { "b03", kind = "knob", at = { 520, 380 }, size = { 80, 80 }, hidden = true },
    image { "b04", kind = "knob", at = { 645, 380 }, size = { 80, 80 }, hidden = true },
    sounds { "sfxMgButton", "sfxMgCode2" },
}
