-- Chapter 5, the peep view of scene 52 ("52spy"): the cistern behind the wall, full of water ("bg_water") until
-- scene 51's valves are shut, then drained, showing the key to scene 52's upper door ("key01"), an arrow of scene
-- 54's clock ("arrow01") and two picture pieces. A tile and a water piece lie there from the start. Its
-- pictures lie in the middle of the small frame, drawn over it. Banners at the top say what a thing is while nothing
-- asks for it, and one answers a held thing used anywhere in the view ("_view"), where nothing takes one.
folder "levels/52spy" {
    image { "view", kind = "plain", at = { 312, 234 }, size = { 400, 300 } },
    image { "bg_water", kind = "plain", at = { 332, 380 }, size = { 360, 130 }, hue = 200 },
    image { "key01", kind = "item", hidden = true, at = { 360, 430 }, label = "key" },
    image { "arrow01", kind = "item", hidden = true, at = { 460, 430 }, label = "hand" },
    image { "pazzle01", kind = "piece", hidden = true, at = { 560, 420 } },
    image { "pazzle02", kind = "piece", hidden = true, at = { 630, 420 } },
    image { "plitka01", kind = "item", at = { 360, 270 }, label = "tile" },
    image { "water01", kind = "item", at = { 560, 270 }, label = "water" },
    image { "msg_tile", kind = "banner", hidden = true, at = { 332, 236 }, size = { 360, 30 }, text = "msg_tile" },
    image { "msg_water", kind = "banner", hidden = true, at = { 332, 236 }, size = { 360, 30 }, text = "msg_water" },
    image { "msg_key", kind = "banner", hidden = true, at = { 332, 236 }, size = { 360, 30 }, text = "msg_key" },
    image { "msg_hand", kind = "banner", hidden = true, at = { 332, 236 }, size = { 360, 30 }, text = "msg_hand" },
    image { "msg_nouse", kind = "banner", hidden = true, at = { 332, 236 }, size = { 360, 30 }, text = "msg_nouse" },
    sector { "_view", over = "view" },
    sounds { "sfxSpyPick" },
}
