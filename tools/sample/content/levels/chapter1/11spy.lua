-- Chapter 1, the peep view behind the flap of scene 11 ("11spy"): the engine room seen through a slot. A piece of
-- the "e" set lies on the shelf, and a lamp can be switched. Its pictures lie in the middle of the small frame,
-- drawn over it. A banner below the shelf says what the piece is while the engine does not want it yet, and one
-- answers a held thing used anywhere in the view ("_view"), where nothing takes one.
folder "levels/11spy" {
    image { "view", kind = "plain", at = { 312, 234 }, size = { 400, 300 } },
    image { "shelf", kind = "plain", at = { 352, 440 }, size = { 320, 40 }, label = "shelf" },
    image { "ie03", kind = "item", at = { 560, 392 }, label = "part" },
    image { "lamp", kind = "plain", at = { 380, 270 }, size = { 60, 80 }, label = "lamp" },
    image { "lampon", kind = "plain", at = { 380, 270 }, size = { 60, 80 }, hidden = true, label = "lamp" },
    image { "msg_part", kind = "banner", hidden = true, at = { 332, 490 }, size = { 360, 44 }, text = "msg_part" },
    image { "msg_nouse", kind = "banner", hidden = true, at = { 332, 490 }, size = { 360, 44 }, text = "msg_nouse" },
    sector { "_view", over = "view" },
    sector { "_lamp", over = "lamp" },
    anim { "fan", { layer = "blade", preset = "spin", ms = 1500, at = { 620, 300 } } },
    sounds { "sfxSpyPick", "sfxSpyLamp" },
}
