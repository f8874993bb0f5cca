-- Chapter 4, the peep view behind the flap of scene 41 ("41spy"): a store room seen through a slot. On its shelf lie
-- three weights for the scales, a piece of the "slon" stand of scene 43 and two pieces of the "cost" object of scene
-- 42, each taken only once its task is asked for, and two of the chapter's picture pieces. Its pictures lie in the
-- middle of the small frame; banners below the shelf say what a thing is while nothing asks for it, and one answers
-- a held thing used anywhere in the view ("_view"), where nothing takes one.
folder "levels/41spy" {
    image { "view", kind = "plain", at = { 312, 234 }, size = { 400, 300 } },
    image { "shelf", kind = "plain", at = { 352, 440 }, size = { 320, 40 }, label = "shelf" },
    image { "iwt1", kind = "item", at = { 360, 390 }, label = "weight" },
    image { "iwt2", kind = "item", at = { 414, 390 }, label = "weight" },
    image { "iwt3", kind = "item", at = { 468, 390 }, label = "weight" },
    image { "islon", kind = "item", at = { 530, 390 }, label = "elephant" },
    image { "icost1", kind = "item", at = { 580, 300 }, label = "bone" },
    image { "icost2", kind = "item", at = { 640, 300 }, label = "bone" },
    image { "pazzle01", kind = "piece", at = { 450, 246 }, size = { 44, 44 } },
    image { "pazzle02", kind = "piece", at = { 510, 246 }, size = { 44, 44 } },
    image { "msg_weight", kind = "banner", hidden = true, at = { 332, 490 }, size = { 360, 32 }, text = "msg_weight" },
    image { "msg_elephant", kind = "banner", hidden = true, at = { 332, 490 }, size = { 360, 32 },
            text = "msg_elephant" },
    image { "msg_bone", kind = "banner", hidden = true, at = { 332, 490 }, size = { 360, 32 }, text = "msg_bone" },
    image { "msg_nouse", kind = "banner", hidden = true, at = { 332, 490 }, size = { 360, 32 }, text = "msg_nouse" },
    sector { "_view", over = "view" },
    anim { "fan", { layer = "blade", preset = "spin", ms = 1500, at = { 380, 290 } } },
    sounds { "sfxSpyPick" },
}
