-- Chapter 5, the peep view of scene 54 ("54spy"): the clockmaker's shelf with the last clock piece ("clock01")
-- and three picture pieces. Its pictures lie in the middle of the small frame, drawn over it; a banner below the
-- shelf says what the clock piece is while the clock does not ask for it, and one answers a held thing used anywhere
-- in the view ("_view"), where nothing takes one.
folder "levels/54spy" {
    image { "view", kind = "plain", at = { 312, 234 }, size = { 400, 300 } },
    image { "shelf", kind = "plain", at = { 352, 440 }, size = { 320, 40 }, label = "shelf" },
    image { "clock01", kind = "item", at = { 380, 360 }, label = "clock" },
    image { "pazzle01", kind = "piece", at = { 480, 280 } },
    image { "pazzle02", kind = "piece", at = { 560, 280 } },
    image { "pazzle03", kind = "piece", at = { 640, 350 } },
    image { "msg_clock", kind = "banner", hidden = true, at = { 332, 490 }, size = { 360, 32 }, text = "msg_clock" },
    image { "msg_nouse", kind = "banner", hidden = true, at = { 332, 490 }, size = { 360, 32 }, text = "msg_nouse" },
    sector { "_view", over = "view" },
    sounds { "sfxSpyPick" },
}
