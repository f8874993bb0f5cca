-- Chapter 3, the peep view of the hall ("31spy"): the observatory seen through a slot. The star chart that scene
-- 34's ring puzzle asks for lies on the desk, and a postcard is pinned to the wall; a telescope can be swung.
folder "levels/31spy" {
    image { "view", kind = "plain", at = { 312, 234 }, size = { 400, 300 } },
    image { "desk", kind = "banner", at = { 352, 440 }, size = { 320, 40 } },
    image { "astro", kind = "item", at = { 420, 392 } },
    image { "post05", kind = "item", at = { 600, 260 } },
    image { "scope", kind = "plain", at = { 360, 260 }, size = { 60, 80 } },
    image { "scopeup", kind = "plain", at = { 360, 260 }, size = { 60, 80 }, hidden = true },
    sector { "_scope", over = "scope" },
    anim { "stars", { layer = "star", preset = "blink", shape = "glow", ms = 2000, at = { 520, 290 } } },
    sounds { "sfxSpyScope" },
}
