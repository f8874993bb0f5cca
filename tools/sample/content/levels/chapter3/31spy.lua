-- Chapter 3, the peep view of the hall ("31spy"): the observatory seen through a slot. The star chart that scene
-- 34's ring puzzle asks for lies in it, and a postcard is pinned to the wall; the telescope can be swung up and down.
-- Banners at the bottom say what the chart and the card are while nothing asks for them, and one answers a held
-- thing used anywhere in the view ("_view"), where nothing takes one.
folder "levels/31spy" {
    image { "view", kind = "plain", at = { 312, 234 }, size = { 400, 300 } },
    image { "astro", kind = "item", at = { 420, 440 }, label = "chart" },
    image { "post05", kind = "item", at = { 600, 260 }, label = "card" },
    image { "scopeup", kind = "plain", at = { 360, 260 }, size = { 60, 80 }, hidden = true },
    image { "msg_chart", kind = "banner", hidden = true, at = { 332, 494 }, size = { 360, 32 }, text = "msg_chart" },
    image { "msg_postcard", kind = "banner", hidden = true, at = { 332, 494 }, size = { 360, 32 },
            text = "msg_postcard" },
    image { "msg_nouse", kind = "banner", hidden = true, at = { 332, 494 }, size = { 360, 32 }, text = "msg_nouse" },
    sector { "_view", over = "view" },
    sector { "_scope", at = { 360, 260 }, size = { 60, 80 } },
    anim { "stars", { layer = "star", preset = "blink", shape = "glow", ms = 2000, at = { 520, 290 } } },
    sounds { "sfxSpyScope" },
}
